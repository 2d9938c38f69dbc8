#!/usr/bin/env bash
# Checks that every C++ file of the tree is as clang-format (.clang-format) writes it.
# Prints the files that differ and exits 1; `clang-format -i FILE` puts one right.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$format" ]; then
  echo "clang-format is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
differ=()
while IFS= read -r -d '' file; do
  if ! "$format" --dry-run --Werror "$file" >/dev/null 2>&1; then differ+=("$file"); fi
done < <(git ls-files -z '*.cpp' '*.h')
if [ ${#differ[@]} -gt 0 ]; then
  printf '%s\n' "${differ[@]}"
  echo "${#differ[@]} file(s) differ from .clang-format" >&2
  exit 1
fi

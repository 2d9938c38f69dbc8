#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy: bugprone-* and performance-*) over the sources of a
# configured build: scripts/tidy.sh [BUILD_DIR]. Exits 1 when it finds anything.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
[ -f "$build/compile_commands.json" ] || { echo "configure $build first (scripts/build.sh $build)" >&2; exit 1; }
tidy=$(command -v clang-tidy-14 || command -v clang-tidy)
git ls-files 'src/*.cpp' | xargs -P "$(nproc)" -n 4 "$tidy" -p "$build" --quiet 2>/dev/null \
  | tee "$build/tidy.log" | grep -E 'warning:|error:' && exit 1
echo "clang-tidy: no findings"

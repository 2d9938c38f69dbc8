#!/usr/bin/env bash
# Fails when a test executable of a build registers no test, so that a source list
# that lost its files, or a suite that stopped compiling its cases in, cannot pass as
# green. Usage: check_test_counts.sh BUILD_DIR
set -euo pipefail
build="${1:?usage: check_test_counts.sh BUILD_DIR}"
shopt -s nullglob
programs=("$build"/tests-bin/*)
if [ ${#programs[@]} -eq 0 ]; then
  echo "no test programs in $build/tests-bin" >&2
  exit 1
fi
failed=0
for program in "${programs[@]}"; do
  [ -x "$program" ] || continue
  # A test case is an indented line of --gtest_list_tests.
  count=$(QT_QPA_PLATFORM=offscreen "$program" --gtest_list_tests 2>/dev/null | grep -c '^  ' || true)
  if [ "$count" -eq 0 ]; then
    echo "$(basename "$program") registers no test" >&2
    failed=1
  fi
done
exit $failed

#!/usr/bin/env bash
# Installs what the project needs, builds it and runs every test twice: in the normal
# build and in a build with AddressSanitizer and UndefinedBehaviorSanitizer; then the
# tests of the generation and of the dots on several threads under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${PYROLUX_SKIP_SETUP:-}" = 1 ] || bash scripts/setup.sh
export QT_QPA_PLATFORM=offscreen

echo "== format check"
bash scripts/check_format.sh

echo "== normal build"
bash scripts/build.sh build -DPYROLUX_WERROR=ON -DPYROLUX_BUILD_TESTS=ON
bash scripts/check_test_counts.sh build
ctest --test-dir build --output-on-failure --no-tests=error -j "${PYROLUX_JOBS:-$(nproc)}"

echo "== sanitizer build"
bash scripts/build.sh build-asan -DPYROLUX_WERROR=ON -DPYROLUX_SANITIZE=ON -DPYROLUX_BUILD_TESTS=ON
bash scripts/check_test_counts.sh build-asan
ctest --test-dir build-asan --output-on-failure --no-tests=error -j "${PYROLUX_JOBS:-$(nproc)}"

echo "== thread sanitizer build: the generation and the dots on several threads"
cmake -S . -B build-tsan -G Ninja -DPYROLUX_WERROR=ON -DPYROLUX_SANITIZE_THREAD=ON \
  -DPYROLUX_BUILD_TESTS=ON -DPYROLUX_BUILD_GUI=OFF >/dev/null
cmake --build build-tsan -j "${PYROLUX_JOBS:-$(nproc)}" --target gcode_postprocessor_tests filters_tests
# Without address-space randomisation where the system allows it: ThreadSanitizer
# cannot map its shadow memory beside the wide randomisation of newer kernels.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then norandom=(setarch "$(uname -m)" -R); fi
export TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}"
"${norandom[@]}" build-tsan/tests-bin/gcode_postprocessor_tests
"${norandom[@]}" build-tsan/tests-bin/filters_tests --gtest_filter='Dither*'

#!/usr/bin/env bash
# Installs what the project needs, builds it and runs every test twice: in the normal
# build and in a build with AddressSanitizer and UndefinedBehaviorSanitizer.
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

#!/usr/bin/env bash
# Builds the fuzz targets with clang (in build-fuzz/) and runs one of them:
#     bash scripts/fuzz.sh bmp|jpeg|script SECONDS [libFuzzer options...]
# The corpus lives in build-fuzz/corpus/TARGET, seeded from the fixtures in
# tests/data/image/ (for the scripts, tests/vbscript/scripts/); an input that fails
# is written to build-fuzz/crashes/. See
# fuzz/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
usage="usage: scripts/fuzz.sh bmp|jpeg|script SECONDS [libFuzzer options...]"
target=${1:?$usage}
seconds=${2:?$usage}
shift 2
case $target in
  bmp) seeds=(tests/data/image/*.bmp) ;;
  jpeg) seeds=(tests/data/image/*.jpg) ;;
  script) seeds=(tests/vbscript/scripts/*/*.vbs) ;;
  *) echo "$usage" >&2; exit 2 ;;
esac

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPYROLUX_BUILD_FUZZ=ON -DPYROLUX_BUILD_GUI=OFF -DPYROLUX_BUILD_TESTS=OFF -DPYROLUX_SANITIZE=ON >/dev/null
cmake --build build-fuzz -j "${PYROLUX_JOBS:-$(nproc)}" --target "fuzz_$target"

corpus=build-fuzz/corpus/$target
mkdir -p "$corpus" build-fuzz/crashes
cp -n "${seeds[@]}" "$corpus/"
# Pictures may reach kMaxBitmapPixels (256 MB at 8 bits), so allow more than the
# default 2 GB of memory; a single input taking over 10 seconds counts as a hang.
exec "build-fuzz/bin/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=3072 -timeout=10 \
  -artifact_prefix="build-fuzz/crashes/$target-" "$@" "$corpus"

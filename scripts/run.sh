#!/usr/bin/env bash
# Installs what the project needs, builds it and starts the window program.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${PYROLUX_SKIP_SETUP:-}" = 1 ] || bash scripts/setup.sh
bash scripts/build.sh build -DPYROLUX_BUILD_TESTS=OFF
exec build/bin/pyrolux "$@"

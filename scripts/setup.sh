#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config python3
  # window toolkit
  qt6-base-dev libgl-dev
  # picture decoding
  libjpeg-dev
  libpcre2-dev  # the script engine's RegExp
  # tests, and the format check of the test command
  libgtest-dev libgmock-dev clang-format
  # fonts: DejaVu Sans is shipped as the program's font file
  fonts-dejavu-core
  # benchmarks (built only when asked for)
  libbenchmark-dev liblua5.4-dev python3-pil
  # Qt's own dialog texts in Russian (and German)
  qt6-translations-l10n
  # running the window without a display
  xvfb xauth xdotool
  # the Debian package and its checks: cpack's dependency list, the manual pages from
  # --help, the desktop and AppStream checkers, lintian, the icon's PNG sizes
  dpkg-dev help2man desktop-file-utils appstream lintian librsvg2-bin
  # LinuxCNC's rs274 G-code interpreter, which reads the shipped post-processors'
  # programs in the tests (it lands in /usr/bin/rs274)
  linuxcnc-uspace
)

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${packages[@]}"

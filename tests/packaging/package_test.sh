#!/bin/sh
# Builds the Debian package, unpacks it into a temporary root (dpkg-deb -x) and uses
# it there as an installed program: the desktop entry, the AppStream entry and the
# package pass their checkers, the command-line tools run through their links in
# usr/bin/ on a picture, the window starts with a picture argument, and the window's
# commands run on the unpacked program folder made read-only (window_gcode_test's
# InstalledFolderTest cases). The program folder must be byte for byte as unpacked at
# the end, and the user's files must be in the temporary home folder.
#
# Usage: package_test.sh BUILD_DIR SOURCE_DIR CPACK [WINDOW_TEST]
set -eu
build=$1
source=$2
cpack=$3
window_test=${4:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/pyrolux-package-XXXXXX")
cleanup() {
  chmod -R u+w "$work" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# ---- the package ----------------------------------------------------------------
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack"; }
set -- "$work"/package/pyrolux_*.deb
[ -f "$1" ] || fail "no package in $work/package"
deb=$1
echo "package: $(basename "$deb")"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libqt6core6 libqt6gui6 libjpeg62-turbo fonts-dejavu-core; do
  case "$depends" in *"$library"*) ;; *) fail "Depends lacks $library" ;; esac
done

root=$work/root
dpkg-deb -x "$deb" "$root"
program=$root/usr/lib/pyrolux

# ---- the shipped files pass their checkers ---------------------------------------
desktop-file-validate "$root/usr/share/applications/org.pyrolux.Pyrolux.desktop" ||
  fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.pyrolux.Pyrolux.metainfo.xml" ||
  fail "appstreamcli validate"
lintian "$deb" >"$work/lintian.log" 2>&1 || true
cat "$work/lintian.log"
if grep -q '^E:' "$work/lintian.log"; then fail "lintian reports errors"; fi
for tool in pyrolux pyrolux-gcode pyrolux-script; do
  [ -L "$root/usr/bin/$tool" ] || fail "usr/bin/$tool is no link"
  gzip -dc "$root/usr/share/man/man1/$tool.1.gz" | grep -q "^\.TH \"\?$(echo "$tool" | tr a-z A-Z)" ||
    fail "the manual page of $tool"
done
# The font is the system's, reached from where the folder is installed.
font=$(readlink "$program/fonts/10397.ttf") || fail "fonts/10397.ttf is no link"
case "$font" in /*) ;; *) font=$(realpath -m "/usr/lib/pyrolux/fonts/$font") ;; esac
[ -f "$font" ] || fail "fonts/10397.ttf leads to $font, which is no file"

# ---- an installed program folder that nobody may change --------------------------
chmod -R a-w "$program"
snapshot() { (cd "$program" && find . -exec ls -ld {} + | awk '{print $1, $5, $NF}' && find . -type f -exec sha256sum {} +) | sort; }
before=$(snapshot)
own_home=${HOME:-}
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME
mkdir -p "$HOME"
cp "$source/tests/data/image/grey.jpg" "$work/photo.jpg"

# The tools find the program folder through their links.
"$root/usr/bin/pyrolux-gcode" "$work/photo.jpg" -p "GRBL Laser" --filter dots -o "$work/photo.nc" \
  >"$work/summary.txt" || fail "pyrolux-gcode"
grep -q '^G' "$work/photo.nc" || fail "pyrolux-gcode wrote no G-code"
description=$("$root/usr/bin/pyrolux-script" "$program/postprocessor/GRBL Laser.ppc" -e DESCRIPTION) ||
  fail "pyrolux-script"
[ -n "$description" ] || fail "pyrolux-script gave no DESCRIPTION"
echo "GRBL Laser: $description"

# The window: its help without a display, a bad command line, a start with a picture
# that runs until it is stopped.
"$root/usr/bin/pyrolux" --help | grep -q '^Usage: pyrolux \[PICTURE\]' || fail "pyrolux --help"
status=0
QT_QPA_PLATFORM=offscreen "$root/usr/bin/pyrolux" --no-such-option 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "pyrolux --no-such-option exits $status, not 2"
status=0
QT_QPA_PLATFORM=offscreen timeout 3 "$root/usr/bin/pyrolux" "$work/photo.jpg" || status=$?
[ "$status" -eq 124 ] || fail "pyrolux photo.jpg ended by itself with status $status"
[ -d "$HOME/.config/Pyrolux" ] || fail "the window's settings folder is not in the home folder"

if [ -n "$window_test" ]; then
  # The cases choose the user's folders through XDG_CONFIG_HOME and XDG_DATA_HOME; the
  # home folder stays the caller's (the font library leaks in a fresh one).
  HOME="$own_home" PYROLUX_INSTALLED_FOLDER="$program" QT_QPA_PLATFORM=offscreen \
    "$window_test" --gtest_filter='InstalledFolderTest.*' --gtest_brief=1 || fail "the window's commands"
fi

[ "$(snapshot)" = "$before" ] || fail "the program folder changed"
echo "the program folder is unchanged; the home folder holds:"
(cd "$HOME" && find . | sort)

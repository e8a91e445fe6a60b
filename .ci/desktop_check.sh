#!/usr/bin/env bash
# The installed program as a desktop citizen: `cmake --install` puts every file in its place, the
# manual page renders without warnings and names every modern option, the screensaver settings
# file validates against its element list, both desktop entries validate; with --deb (as root)
# the Debian package installs, runs and removes cleanly.
# Needs: man-db, libxml2-utils, desktop-file-utils (and dpkg-dev for --deb).
# Usage: .ci/desktop_check.sh BUILD_DIR [--deb]
set -euo pipefail
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath "${1:?usage: desktop_check.sh BUILD_DIR [--deb]}")
DEB=${2:-}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "desktop check FAILED: $*" >&2; exit 1; }
pass() { echo "desktop check: $*"; }

prefix="$WORK/prefix"
cmake --install "$BUILD" --prefix "$prefix" >"$WORK/install.log" || { cat "$WORK/install.log"; fail "cmake --install"; }
for f in bin/zentrova libexec/xscreensaver/zentrova share/man/man6/zentrova.6 \
         share/xscreensaver/config/zentrova.xml share/applications/zentrova.desktop \
         share/applications/screensavers/zentrova.desktop \
         share/icons/hicolor/48x48/apps/zentrova.png share/icons/hicolor/256x256/apps/zentrova.png; do
  [ -e "$prefix/$f" ] || fail "$f not installed"
done
[ "$(readlink -f "$prefix/libexec/xscreensaver/zentrova")" = "$(readlink -f "$prefix/bin/zentrova")" ] ||
  fail "the screensaver hack link does not lead to bin/zentrova"
pass "cmake --install puts every file in place"

page="$prefix/share/man/man6/zentrova.6"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >"$WORK/man.txt" 2>"$WORK/man.err" ||
  fail "man -l failed"
[ -s "$WORK/man.err" ] && { cat "$WORK/man.err" >&2; fail "man --warnings reported problems"; }
grep -q '^SYNOPSIS' "$WORK/man.txt" || fail "the manual page has no SYNOPSIS"
# Every modern option that --help lists is in the manual page.
"$prefix/bin/zentrova" --help >"$WORK/help.txt" || fail "--help did not exit with status 0"
missing=$(grep -oE -- '--[a-z][a-z-]+' "$WORK/help.txt" | sort -u | while read -r opt; do
  grep -qF -- "$opt" "$WORK/man.txt" || echo "$opt"; done)
[ -z "$missing" ] || fail "options in --help but not in the manual page: $missing"
pass "manual page renders without warnings and names every option of --help"

xmllint --noout --dtdvalid "$SRC/tests/desktop/xscreensaver.dtd" \
  "$prefix/share/xscreensaver/config/zentrova.xml" || fail "zentrova.xml does not validate"
pass "screensaver settings file validates"

for f in "$prefix/share/applications/zentrova.desktop" \
         "$prefix/share/applications/screensavers/zentrova.desktop"; do
  desktop-file-validate "$f" >"$WORK/dfv.txt" 2>&1 || { cat "$WORK/dfv.txt" >&2; fail "$f"; }
done
pass "desktop entries validate"

[ "$DEB" = "--deb" ] || exit 0
rm -f "$BUILD"/zentrova_*.deb
(cd "$BUILD" && cpack -G DEB >"$WORK/cpack.log") || { cat "$WORK/cpack.log"; fail "cpack"; }
deb=$(ls "$BUILD"/zentrova_*.deb)
if dpkg-query -W zentrova >/dev/null 2>&1; then fail "a zentrova package is installed already"; fi
dpkg -i "$deb" >"$WORK/dpkg.log" 2>&1 || { cat "$WORK/dpkg.log"; apt-get install -f -y >/dev/null 2>&1 || true
  dpkg -i "$deb" >"$WORK/dpkg.log" 2>&1 || { cat "$WORK/dpkg.log"; fail "dpkg -i"; }; }
/usr/bin/zentrova --headless --seed 1 --data-dir "$WORK/data" --run-for 1 >"$WORK/run.out" ||
  { dpkg -r zentrova >/dev/null; fail "the installed program did not run"; }
[ -L /usr/libexec/xscreensaver/zentrova ] || { dpkg -r zentrova >/dev/null; fail "hack link missing"; }
dpkg -r zentrova >"$WORK/dpkg.log" 2>&1 || { cat "$WORK/dpkg.log"; fail "dpkg -r"; }
for f in /usr/bin/zentrova /usr/libexec/xscreensaver/zentrova /usr/share/man/man6/zentrova.6 \
         /usr/share/xscreensaver/config/zentrova.xml /usr/share/applications/zentrova.desktop; do
  [ -e "$f" ] || [ -L "$f" ] && fail "$f left behind after dpkg -r"
done
pass "the .deb installs, runs and removes cleanly"

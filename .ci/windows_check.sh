#!/usr/bin/env bash
# The Windows build under Wine, headless: three seeded key scripts run by the Linux program and by
# zentrova.exe give the same standard output, the same --stats line, the same data files and
# journal byte for byte, and screenshots of the same pictures (the PNG bytes may differ: the
# Windows build has no libpng and writes stored deflate blocks).
# Needs: wine (a fresh prefix is made here) and imagemagick.
# Usage: .ci/windows_check.sh LINUX_ZENTROVA WINDOWS_ZENTROVA_EXE
set -euo pipefail
LINUX=$(realpath "$1")
WINDOWS=$(realpath "$2")
WORK=$(mktemp -d)
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$WORK"' EXIT
export WINEPREFIX="$WORK/prefix" WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
unset DISPLAY
fail() {
  echo "windows check FAILED: $*" >&2
  exit 1
}

# The prefix once, before anything is timed or compared.
timeout 120 wine "$WINDOWS" --version >"$WORK/version" 2>"$WORK/boot.err" ||
  fail "zentrova.exe --version under Wine: $(tail -3 "$WORK/boot.err")"
grep -q '^zentrova ' "$WORK/version" || fail "zentrova.exe --version printed $(cat "$WORK/version")"

run_both() {
  local name=$1
  shift
  local side
  for side in linux windows; do
    mkdir -p "$WORK/$name/$side"
    (
      cd "$WORK/$name/$side"
      if [ "$side" = linux ]; then
        timeout 60 "$LINUX" "$@" >out.txt 2>err.txt
      else
        timeout 120 wine "$WINDOWS" "$@" >out.txt 2>err.txt
      fi
      echo $? >status
    ) || true
  done
  local a="$WORK/$name/linux" b="$WORK/$name/windows"
  cmp -s "$a/status" "$b/status" || fail "$name: status $(cat "$a/status") on Linux, $(cat "$b/status") under Wine"
  cmp -s "$a/out.txt" "$b/out.txt" || fail "$name: standard output differs"
  cmp -s "$a/err.txt" "$b/err.txt" || fail "$name: standard error (the --stats line) differs: $(cat "$b/err.txt")"
  local files
  files=$(cd "$a" && find . -type f ! -name '*.png' ! -name status ! -name out.txt ! -name err.txt | sort)
  [ "$files" = "$(cd "$b" && find . -type f ! -name '*.png' ! -name status ! -name out.txt ! -name err.txt | sort)" ] ||
    fail "$name: other files written: $(cd "$b" && find . -type f | sort | tr '\n' ' ')"
  local f
  for f in $files; do cmp -s "$a/$f" "$b/$f" || fail "$name: $f differs"; done
  local pictures=0
  for f in "$a"/*.png; do
    [ -e "$f" ] || continue
    [ -e "$b/${f##*/}" ] || fail "$name: ${f##*/} missing under Wine"
    convert "$f" rgb:"$WORK/l.rgb" && convert "$b/${f##*/}" rgb:"$WORK/w.rgb" ||
      fail "$name: ${f##*/} unreadable"
    cmp -s "$WORK/l.rgb" "$WORK/w.rgb" || fail "$name: ${f##*/} shows another picture"
    pictures=$((pictures + 1))
  done
  echo "windows check: $name: the same output, status $(cat "$a/status"), $(echo $files | wc -w) files and $pictures pictures"
}

# The graphics scene, random colours and snow, the configuration saved at Esc.
run_both colours --headless --seed 7 --data-dir data --stats --journal journal.txt \
  --keys "+2 alt+x +1 snap:a.png alt+p 1 +2 snap:b.png esc"
# Text modes at full speed; a scene slot saved.
run_both text --headless --seed 3 --data-dir data --stats dl0 \
  --keys "d +2 snap:d.txt snap:d.png q +1 snap:q.png alt+f w 1 2 3 4 5 +1 esc"
# Fewer squares, a colour slot saved, the settings screen, a run that ends on its time.
run_both slots --headless --seed 11 --data-dir data --stats --run-for 20 --journal journal.txt \
  --keys "alt+n 3 +1 alt+f s 0 0 0 alt+x d +1 alt+f s 0 0 1 +2 s +1 snap:s.png snap:s.txt f4 +1 snap:f4.txt"
# Without --data-dir the configuration goes to %APPDATA%\zentrova.
(cd "$WORK" && timeout 120 wine "$WINDOWS" --headless --seed 7 --keys "alt+x esc" >/dev/null 2>&1) ||
  fail "the run without --data-dir"
uco=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Roaming/zentrova/zentrova.uco' | head -1)
[ -s "$uco" ] || fail "no zentrova.uco in %APPDATA%\\zentrova: $(find "$WINEPREFIX/drive_c/users" -name 'zentrova*')"
echo "windows check: the configuration in ${uco#"$WINEPREFIX/"}"
echo "windows check passed"

#!/usr/bin/env bash
# The Windows build's window and screensaver under Wine on Xvfb, with a fresh prefix: the window
# shows exactly the frame scaled by our mapping after a resize and D and Alt+X typed through the
# X server, and in fullscreen, its close box ends the run with the configuration saved; /s covers
# the screen with the frame, lives through appearing under a resting pointer, and ends on a key,
# a click or the pointer moved with status 0 and the configuration as it was; /p puts its window
# fitted into a preview window of 152x112, follows its size and ends when that window goes; /c
# opens the program's settings in a window, which the close box ends with the configuration
# saved.
# Needs: wine, xvfb, xdotool, imagemagick, libx11-dev (and a C compiler).
# Usage: .ci/win32_check.sh BUILD_DIR   (the windows preset's: zentrova.exe, zentrova.scr,
#        preview_host.exe; X_CHECK_DISPLAY=N puts its Xvfb on :N, as in every X check)
set -euo pipefail
BUILD=$(realpath "${1:-build/windows}")
EXE="$BUILD/zentrova.exe"
SCR="$BUILD/zentrova.scr"
PREVIEW="$BUILD/preview_host.exe"
CHECK_NAME="win32 check"
CHECK_PIDS="PID"
PID=
. "$(dirname "$0")/x_check_lib.sh"
for f in "$EXE" "$SCR" "$PREVIEW"; do [ -x "$f" ] || fail "no $f"; done
export WINEPREFIX="$WORK/prefix" WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
trap 'wineserver -k >/dev/null 2>&1 || true; cleanup' EXIT

cc -O2 -o "$WORK/xtool" "$(dirname "$0")/x_tool.c" -lX11 || fail "cannot build the X helper (libx11-dev)"
XTOOL="$WORK/xtool"
cc -O2 -o "$WORK/pngtool" "$(dirname "$0")/png_tool.c" || fail "cannot build the PNG helper"
PNGTOOL="$WORK/pngtool"

start_xvfb 181 220 1280x960x24
SCREEN=$(xdotool getdisplaygeometry | tr ' ' x)

# The prefix once (20-30 s), before anything is timed.
timeout 180 wine "$EXE" --version >"$WORK/version" 2>"$WORK/boot.err" ||
  fail "zentrova.exe --version under Wine: $(tail -3 "$WORK/boot.err")"

# A path as the program sees it under Wine: the prefix maps / to Z:.
wpath() { printf 'Z:%s' "${1//\//\\}"; }
# Starts PROGRAM in $WORK/NAME (a data folder made there), the rest as its arguments.
start() {
  local name=$1 program=$2
  shift 2
  mkdir -p "$WORK/$name/data"
  (cd "$WORK/$name" && exec wine "$program" "$@") >"$WORK/$name.out" 2>"$WORK/$name.err" &
  PID=$!
}
# The X window of the Win32 window titled $1, once it shows.
window_of() {
  local id=
  for _ in $(seq 1 200); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
    [ -n "$id" ] && break
    sleep 0.05
  done
  [ -n "$id" ] || fail "no window '$1'"
  echo "$id"
}
# Waits for the run to end with status $2 (0 unless given).
finish() {
  local name=$1 want=${2:-0} status=0
  for _ in $(seq 1 200); do kill -0 "$PID" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$PID" 2>/dev/null && fail "$name: still running"
  wait "$PID" || status=$?
  PID=
  [ "$status" -eq "$want" ] || fail "$name: exit status $status"
}
# Looks at window ID until it is SNAP scaled (a loaded machine may be late showing it); prints
# the pixels off.
match() {  # ID SNAP NAME
  local diff= size
  for _ in $(seq 1 20); do
    import -window "$1" "$WORK/$3-shot.png"
    size=$(identify -format "%w %h" "$WORK/$3-shot.png")
    expected "$2" $size "$WORK/$3-expected.png"
    diff=$(compare -metric AE "$WORK/$3-shot.png" "$WORK/$3-expected.png" null: 2>&1) || true
    [ "$diff" = "0" ] && break
    sleep 0.25
  done
  echo "${size/ /x} $diff"
}

# 1. The window: resized to an odd size, Alt+X and D typed through the X server, then G; the
# scene pauses (the script's Space) and the window is the last frame, 0 pixels off, and so is
# the screen in fullscreen (Alt+Enter) and the window again after it.
start window "$EXE" --win32 --seed 7 --data-dir "$(wpath "$WORK/window/data")" \
  --keys "+1.5 snap:a.png +2 snap:b.png +2 snap:c.png +2 space +0.5 snap:d.png"
WID=$(window_of Zentrova)
xdotool windowsize --sync "$WID" 803 517 2>/dev/null || true
xdotool mousemove --window "$WID" 400 250
xdotool windowfocus --sync "$WID" 2>/dev/null || true
wait_file "$WORK/window/a.png"
xdotool key alt+x
wait_file "$WORK/window/b.png"
xdotool key d
wait_file "$WORK/window/c.png"
xdotool key g
wait_file "$WORK/window/d.png"
[ "$("$PNGTOOL" palette "$WORK/window/a.png")" != "$("$PNGTOOL" palette "$WORK/window/b.png")" ] ||
  fail "Alt+X did not change the colours"
[ "$(identify -format %wx%h "$WORK/window/c.png")" = "640x400" ] || fail "D did not switch to 80x25"
[ "$(identify -format %wx%h "$WORK/window/d.png")" = "320x200" ] || fail "G did not switch back"
read -r size diff <<<"$(match "$WID" "$WORK/window/d.png" window)"
[ "$size" = "803x517" ] || fail "the window is $size, not 803x517"
[ "$diff" = "0" ] || fail "the window ($size) is not the frame: $diff pixels off"
pass "after a resize, Alt+X, D and G typed through xdotool the window ($size) is the frame, 0 pixels off"
# Alt+Enter: the whole screen shows it, and back in the window as before.
xdotool key alt+Return
read -r size diff <<<"$(match root "$WORK/window/d.png" fullscreen)"
[ "$diff" = "0" ] || fail "fullscreen: the screen ($size) is not the frame: $diff pixels off"
xdotool key alt+Return
read -r size2 diff <<<"$(match "$WID" "$WORK/window/d.png" window)"
[ "$size2" = "803x517" ] && [ "$diff" = "0" ] ||
  fail "back from fullscreen the window ($size2) is not the frame: $diff pixels off"
pass "Alt+Enter: the screen ($size) is the frame, 0 pixels off; Alt+Enter again: the window as it was"

# 2. The close box ends the run as Esc does: the farewell line, status 0, the configuration saved.
"$XTOOL" close "$WID"
finish window
grep -q "normal shutdown" "$WORK/window.out" || fail "no farewell line after the close box"
grep -q '^moddel = ' "$WORK/window/data/zentrova.uco" || fail "the configuration was not saved"
pass "the close box ends the run with the farewell line, status 0, the configuration saved"

# 3. /s: over the whole screen, the monitor showing the frame (the script's Space pauses the
# scene; the saver's keys are its own); appearing under the resting pointer does not end it; a
# key, a click and the pointer moved do, with status 0, the configuration as it was and nothing
# else written.
saver() {  # NAME ACTION
  local name=$1 action=$2
  mkdir -p "$WORK/$name/data"
  printf '\r\nZentrova configuration file\r\n\r\nLngx = 1\r\nraidel = 5\r\n' >"$WORK/$name/data/zentrova.uco"
  cp "$WORK/$name/data/zentrova.uco" "$WORK/$name.before"
  xdotool mousemove --sync 640 480
  start "$name" "$SCR" /s --seed 7 --data-dir "$(wpath "$WORK/$name/data")" \
    --keys "+1 space +0.5 snap:p.png"
  local id geometry size diff
  id=$(window_of Zentrova)
  geometry=$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')
  [ "$geometry" = "$SCREEN" ] || fail "$name: the saver covers $geometry of $SCREEN"
  wait_file "$WORK/$name/p.png"
  read -r size diff <<<"$(match root "$WORK/$name/p.png" "$name")"
  [ "$diff" = "0" ] || fail "$name: the screen ($size) is not the frame: $diff pixels off"
  kill -0 "$PID" 2>/dev/null || fail "$name: appearing under the pointer ended the saver"
  case $action in
    key) xdotool key a ;;
    click) xdotool click 1 ;;
    *) xdotool mousemove_relative --sync 40 30 ;;
  esac
  finish "$name"
  cmp -s "$WORK/$name.before" "$WORK/$name/data/zentrova.uco" || fail "$name: the configuration changed"
  [ "$(ls "$WORK/$name/data")" = "zentrova.uco" ] || fail "$name: wrote $(ls "$WORK/$name/data")"
  echo "$geometry"
}
geometry=$(saver saver-key key)
saver saver-click click >/dev/null
saver saver-pointer pointer >/dev/null
pass "/s covers the screen ($geometry) with the frame, 0 pixels off, goes on under a resting pointer, ends on a key, a click and the pointer moved: status 0, the configuration as it was"

# 4. /p: the saver's window is a child of the preview host's, fitted to its 152x112 and re-fitted
# when it grows to 200x150; closing the host's window ends the saver. Wine shows nothing one
# process paints into another's window (a bare GetDC and FillRect does not show either), so the
# pixels are checked in the window above, where the same fitting is drawn.
start preview "$PREVIEW" "$(wpath "$SCR")" --seed 7 --data-dir "$(wpath "$WORK/preview/data")"
HOST=$(window_of "Zentrova preview")
for _ in $(seq 1 200); do [ "$(grep -c '^child' "$WORK/preview.out")" = 2 ] && break; sleep 0.05; done
places=$(tr -d '\r' <"$WORK/preview.out" | grep '^child' | tr '\n' ';')
[ "$places" = "child 0 0 152 112 another process;child 0 0 200 150 another process;" ] ||
  fail "the preview's child window: $places"
"$XTOOL" close "$HOST"
finish preview
grep -q "ended by itself" "$WORK/preview.out" && fail "the preview ended before its window went"
[ -z "$(ls "$WORK/preview/data")" ] || fail "the preview wrote $(ls "$WORK/preview/data")"
pass "/p: the saver's child window fills the preview's 152x112, follows it to 200x150, and ends with it (status 0, no file)"

# 5. /c (and the .scr without a request): the settings screen in a window; + typed after it (the
# step delay one millisecond shorter, 5 to 4) is saved, where /s reads it, when the close box
# ends the run.
for request in /c:1234 ""; do
  name=configure${request:+-c}
  start "$name" "$SCR" ${request:+"$request"} --seed 7 --data-dir "$(wpath "$WORK/$name/data")"
  WID=$(window_of Zentrova)
  xdotool mousemove --window "$WID" 100 100
  xdotool windowfocus --sync "$WID" 2>/dev/null || true
  sleep 1.5
  # Through the settings' pages (the first and one a square: eight at most).
  for _ in 1 2 3 4 5 6 7 8; do xdotool key Return; sleep 0.15; done
  xdotool key plus
  sleep 0.5
  "$XTOOL" close "$WID"
  finish "$name"
  grep -q "normal shutdown" "$WORK/$name.out" || fail "$name: no farewell line"
  grep -q '^raidel = 4' "$WORK/$name/data/zentrova.uco" ||
    fail "$name: the step delay set there was not saved: $(grep raidel "$WORK/$name/data/zentrova.uco")"
done
pass "/c and the bare .scr open the settings in a window; the step delay set there is saved for /s"

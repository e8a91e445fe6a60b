#!/usr/bin/env bash
# The window host under Xvfb: it reaches the same screens as the headless host, shows the frame
# at 4:3 inside its border colour, takes keys from the X server as the PC's codes, ends with
# the farewell line and status 0 when its window is closed or it gets SIGTERM or SIGINT, and
# after sending only what changed through either present path shows exactly the frame; without
# a display it says so.
# Needs: xvfb xdotool imagemagick libx11-dev openbox (and a C compiler).
# Usage: .ci/window_check.sh [path/to/zentrova]
set -euo pipefail
BIN=$(realpath "${1:-build/ci/zentrova}")
CHECK_NAME="window check"
CHECK_PIDS="PID WM_PID"
PID=
WM_PID=
. "$(dirname "$0")/x_check_lib.sh"

cc -O2 -o "$WORK/xtool" "$(dirname "$0")/x_tool.c" -lX11 || fail "cannot build the X helper (libx11-dev)"
XTOOL="$WORK/xtool"
cc -O2 -o "$WORK/pngtool" "$(dirname "$0")/png_tool.c" || fail "cannot build the PNG helper"
PNGTOOL="$WORK/pngtool"

start_xvfb 99 140 1280x960x24

# Starts the window host in $WORK/NAME (fresh data folder) with the given options.
start() {
  local name=$1
  shift
  mkdir -p "$WORK/$name"
  (cd "$WORK/$name" && exec "$BIN" --window --seed 7 --data-dir "$WORK/$name/data" "$@") \
    >"$WORK/$name.out" 2>"$WORK/$name.err" &
  PID=$!
}
window_id() {
  timeout 10 xdotool search --sync --onlyvisible --name '^Zentrova$' | head -1
}
# Waits for the run to end: status 0 and the farewell line.
finish() {
  local name=$1 status=0
  for _ in $(seq 1 200); do kill -0 "$PID" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$PID" 2>/dev/null && fail "$name: still running"
  wait "$PID" || status=$?
  PID=
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
  grep -q "normal shutdown" "$WORK/$name.out" || fail "$name: no farewell line"
}
pixel() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }

# 1. The same screens as the headless host after keys that do not depend on timing.
SCRIPT="snap:1.png d snap:2.png alt+x snap:3.png q snap:4.png s snap:5.png g snap:6.png esc"
mkdir -p "$WORK/headless"
(cd "$WORK/headless" && "$BIN" --headless --seed 7 --data-dir "$WORK/headless/data" --keys "$SCRIPT") \
  >"$WORK/headless.out" 2>"$WORK/headless.err" || fail "headless run failed"
start same --keys "$SCRIPT"
finish same
for i in 1 2 3 4 5 6; do
  diff=$(compare -metric AE "$WORK/same/$i.png" "$WORK/headless/$i.png" null: 2>&1) || true
  [ "$diff" = "0" ] || fail "snap $i differs from the headless host's: $diff pixels"
done
pass "same screens as the headless host (6 snaps: first scene, D, Alt+X, Q, S, G)"

# 2. The window shows the frame at 4:3 inside the border colour, black outside.
start picture --keys "+1 space +0.5 snap:p.png"
WID=$(window_id) || fail "no window"
[ -n "$WID" ] || fail "no window"
xdotool windowsize --sync "$WID" 800 480
wait_file "$WORK/picture/p.png"
sleep 0.5
import -window "$WID" "$WORK/shot.png"
"$XTOOL" close "$WID"
finish picture
[ "$(identify -format %wx%h "$WORK/shot.png")" = "800x480" ] || fail "window is not 800x480"
# In 800x480 the 4:3 screen is 640x480 at x 80, the picture 600x450 at (100, 15).
convert "$WORK/shot.png" -crop 600x450+100+15 +repage -sample '320x200!' "$WORK/picture.png"
diff=$(compare -metric AE "$WORK/picture.png" "$WORK/picture/p.png" null: 2>&1) || true
[ "$diff" -le 320 ] || fail "the picture is not the frame at 4:3: $diff of 64000 pixels differ"
border=$("$PNGTOOL" palette "$WORK/picture/p.png" 0)  # mode 13h shows entry 0, the margin
for xy in "81 240" "99 240" "400 2" "400 476" "718 100"; do
  [ "$(pixel "$WORK/shot.png" $xy)" = "$border" ] || fail "no border colour at $xy"
done
for xy in "0 0" "79 240" "720 240" "799 479"; do
  [ "$(pixel "$WORK/shot.png" $xy)" = "000000" ] || fail "not black outside the screen at $xy"
done
pass "picture at 4:3 inside its border (#$border), black beside it ($diff sampling pixels off)"

# 3. Keys from the X server: Space pauses (any key resumes), Alt+X changes the colours.
start keys --keys "+1 snap:a.png +1.5 snap:b.png +1 snap:c.png +2 snap:d.png +1 snap:e.png"
WID=$(window_id) || fail "no window"
xdotool windowfocus --sync "$WID"
wait_file "$WORK/keys/a.png"
xdotool key space
wait_file "$WORK/keys/c.png"
xdotool key space
sleep 0.3
xdotool key alt+x
wait_file "$WORK/keys/e.png"
"$XTOOL" close "$WID"
finish keys
diff=$(compare -metric AE "$WORK/keys/b.png" "$WORK/keys/c.png" null: 2>&1) || true
[ "$diff" = "0" ] || fail "Space did not pause: $diff pixels moved"
[ "$("$PNGTOOL" palette "$WORK/keys/c.png")" != "$("$PNGTOOL" palette "$WORK/keys/d.png")" ] ||
  fail "Alt+X did not change the colours"
diff=$(compare -metric AE "$WORK/keys/d.png" "$WORK/keys/e.png" null: 2>&1) || true
[ "$diff" != "0" ] || fail "the animation did not resume"
pass "xdotool keys: Space pauses, a key resumes, Alt+X changes the colours"

# 4. Closing the window, SIGTERM, SIGINT and SIGHUP end the run as Esc does, in any prompt.
# A recording (when the build writes GIF) is closed with the window: a whole file, no part left.
record=()
"$BIN" --headless --run-for 0.1 --data-dir "$WORK/probe" --record "$WORK/probe.gif" \
  >/dev/null 2>&1 && record=(--record rec.gif)
start close-main "${record[@]}"
WID=$(window_id) || fail "no window"
sleep 0.5
"$XTOOL" close "$WID"
finish close-main
if [ ${#record[@]} -gt 0 ]; then
  [ -e "$WORK/close-main/rec.gif.part" ] && fail "close-main: the recording was left unfinished"
  identify "$WORK/close-main/rec.gif" >/dev/null 2>&1 || fail "close-main: no playable recording"
fi
start close-help --keys "f1"
WID=$(window_id) || fail "no window"
sleep 1
"$XTOOL" close "$WID"
finish close-help
for signal in TERM INT HUP; do
  start "signal-$signal" --keys "+0.5 alt+o"
  window_id >/dev/null || fail "no window"
  sleep 1
  kill -"$signal" "$PID"
  finish "signal-$signal"
done
pass "closing the window (main loop, after F1), SIGTERM, SIGINT and SIGHUP (colour editing) end with the farewell line and status 0${record:+; the recording is whole}"

# 5. Both present paths send only what changed; after animation, a resize to an odd size, D and
# back, snow, fullscreen on and off, then Alt+X and more animation (so that the last repaints
# are partial ones) the window is the snap scaled, 0 pixels off (the reference: `expected`, the
# source pixel under each output pixel's centre, exactly: -sample rounds ties either way). A
# window manager makes fullscreen real: without one SDL believes a size the X window never takes.
openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
WM_PID=$!
sleep 0.5
for path in surface renderer; do
  start "present-$path" --present "$path" \
    --keys "+1.5 snap:a.png +1 d +0.6 g +0.6 alt+p 1 +0.6 snap:b.png +2 alt+x +1.5 space +0.3 snap:c.png"
  WID=$(window_id) || fail "no window"
  xdotool windowfocus --sync "$WID"
  wait_file "$WORK/present-$path/a.png"
  xdotool windowsize --sync "$WID" 803 517
  wait_file "$WORK/present-$path/b.png"
  xdotool key alt+Return
  sleep 0.6
  xdotool key alt+Return
  wait_file "$WORK/present-$path/c.png"
  # The scene stands still now, so what the window shows cannot change by itself any more: a
  # loaded machine may only be late in showing it (the size settling after fullscreen, the last
  # repaint). Looked at until it is the frame, for a few seconds at most.
  diff=
  for _ in $(seq 1 20); do
    sleep 0.25
    import -window "$WID" "$WORK/shot-$path.png"
    size=$(identify -format "%w %h" "$WORK/shot-$path.png")
    expected "$WORK/present-$path/c.png" $size "$WORK/expected-$path.png"
    diff=$(compare -metric AE "$WORK/shot-$path.png" "$WORK/expected-$path.png" null: 2>&1) || true
    [ "$diff" = "0" ] && break
  done
  "$XTOOL" close "$WID"
  finish "present-$path"
  [ "$diff" = "0" ] || fail "--present $path: the window ($size) is not the frame: $diff pixels off"
  pass "--present $path: after resize, Alt+X, D and back, snow, fullscreen on and off the window (${size/ /x}) is the frame, 0 pixels off"
done
kill "$WM_PID" 2>/dev/null || true


# 6. --window where there is no display: SDL would draw into nothing and call it a run.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$BIN" --window --data-dir "$WORK/nowhere" \
  --run-for 1 >"$WORK/nowhere.out" 2>"$WORK/nowhere.err" || status=$?
[ "$status" -eq 2 ] || fail "--window without a display: exit status $status"
grep -q "^zentrova: no display for the window" "$WORK/nowhere.err" ||
  fail "--window without a display: no line saying so"
[ ! -e "$WORK/nowhere" ] || fail "--window without a display wrote its data folder"
pass "--window without a display: one line saying so, status 2, nothing written"

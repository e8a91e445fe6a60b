#!/usr/bin/env bash
# The screensaver role under Xvfb: a plain X window made here stands for the saver's, its id in
# XSCREENSAVER_WINDOW. The program draws the scene into it fitted at 4:3, re-fits it when the
# window's size changes, ends within a second of SIGTERM with status 0, and leaves the
# configuration file as it was; SDL_VIDEODRIVER=wayland does not keep it from the X window, and
# a window id that names no window is one line and status 2. In a window of its own (or
# fullscreen) a key, a click or the pointer moved ends the saver; the window appearing under the
# pointer does not. Last, the X server is killed mid-run (saver, then a window on a second server): one
# line, status 1, the window's configuration saved.
# Needs: xvfb xdotool imagemagick libx11-dev (and a C compiler).
# Usage: .ci/saver_check.sh [path/to/zentrova]
set -euo pipefail
BIN=$(realpath "${1:-build/ci/zentrova}")
CHECK_NAME="screensaver check"
CHECK_PIDS="PID OWNER_PID"
PID=
OWNER_PID=
. "$(dirname "$0")/x_check_lib.sh"

# The saver's window: a plain top-level window of the given size, mapped, its id printed; it
# lives until killed.
cat >"$WORK/owner.c" <<'C'
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
int main(int argc, char** argv) {
  if (argc != 3) return 2;
  Display* d = XOpenDisplay(NULL);
  if (!d) return 1;
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, atoi(argv[1]), atoi(argv[2]), 0,
                                 0, 0);
  XSelectInput(d, w, KeyPressMask | StructureNotifyMask);
  XMapWindow(d, w);
  XSync(d, False);
  printf("%lu\n", w);
  fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
  }
}
C
cc -O2 -o "$WORK/owner" "$WORK/owner.c" -lX11 || fail "cannot build the X helper (libx11-dev)"

start_xvfb 141 180 1600x1000x24

"$WORK/owner" 800 480 >"$WORK/owner.id" &
OWNER_PID=$!
for _ in $(seq 1 100); do [ -s "$WORK/owner.id" ] && break; sleep 0.05; done
WID=$(cat "$WORK/owner.id")
[ -n "$WID" ] || fail "no saver window"

# The script pauses the scene, then takes the frame the window must show.
SCRIPT="+1 space +0.5 snap:p.png"
mkdir -p "$WORK/saver/data"
printf '\r\nZentrova configuration file\r\n\r\nLngx = 1\r\nraidel = 5\r\n' >"$WORK/saver/data/zentrova.uco"
cp "$WORK/saver/data/zentrova.uco" "$WORK/config.before"

(cd "$WORK/saver" && XSCREENSAVER_WINDOW="$WID" exec "$BIN" --seed 7 --data-dir "$WORK/saver/data" \
  --keys "$SCRIPT") >"$WORK/saver.out" 2>"$WORK/saver.err" &
PID=$!
for _ in $(seq 1 400); do [ -s "$WORK/saver/p.png" ] && break; sleep 0.05; done
[ -s "$WORK/saver/p.png" ] || fail "the run never reached its snap"

# Compares the window with the frame: X is the 4:3 screen's offset in a window of W x 480.
check_fit() {
  local width=$1 x=$2 shot="$WORK/shot-$1.png" ok=
  for _ in $(seq 1 40); do
    import -window "$WID" "$shot"
    if [ "$(identify -format %wx%h "$shot")" = "${width}x480" ]; then
      # In a height of 480 the 4:3 screen is 640x480 and the picture 600x450 at (20, 15) in it.
      convert "$shot" -crop "600x450+$((x + 20))+15" +repage -sample '320x200!' "$WORK/fit.png"
      diff=$(compare -metric AE "$WORK/fit.png" "$WORK/saver/p.png" null: 2>&1) || true
      [ "$diff" -le 320 ] && { ok=1; break; }
    fi
    sleep 0.1
  done
  [ -n "$ok" ] || fail "the window of ${width}x480 does not show the frame at 4:3 ($diff pixels off)"
}
check_fit 800 80
pass "the scene fills the saver's window at 4:3 (800x480)"
xdotool windowsize --sync "$WID" 1280 480 || true
check_fit 1280 320
pass "re-fitted after the window grew to 1280x480"

start=$(date +%s%N)
kill -TERM "$PID"
status=0
for _ in $(seq 1 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.01; done
kill -0 "$PID" 2>/dev/null && fail "still running a second after SIGTERM"
wait "$PID" || status=$?
PID=
elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
cmp -s "$WORK/config.before" "$WORK/saver/data/zentrova.uco" || fail "the configuration file changed"
[ "$(ls "$WORK/saver/data")" = "zentrova.uco" ] || fail "files written to the data folder: $(ls "$WORK/saver/data")"
pass "SIGTERM ends it in $elapsed ms with status 0; the configuration file is as it was"

# A desktop that asks SDL for Wayland: an X window id is still drawn into through X11.
mkdir -p "$WORK/wayland/data"
status=0
SDL_VIDEODRIVER=wayland "$BIN" --window-id "$WID" --seed 7 --data-dir "$WORK/wayland/data" \
  --run-for 2 --stats >"$WORK/wayland.out" 2>"$WORK/wayland.err" || status=$?
[ "$status" -eq 0 ] || fail "exit status $status with SDL_VIDEODRIVER=wayland"
frames=$(sed -n 's/.*steps\/s, \([0-9.]*\) frames\/s$/\1/p' "$WORK/wayland.err")
awk -v f="${frames:-0}" 'BEGIN { exit !(f > 1) }' || fail "no frames drawn with SDL_VIDEODRIVER=wayland"
pass "SDL_VIDEODRIVER=wayland: the window id is drawn into through X11 ($frames frames/s), status 0"

# A window id that names no window: one line naming it, status 2, before SDL takes it.
for source in option environment; do
  status=0
  if [ "$source" = option ]; then
    "$BIN" --window-id 0x12345 --data-dir "$WORK/wayland/data" --run-for 1 \
      >"$WORK/missing.out" 2>"$WORK/missing.err" || status=$?
    expected="zentrova: --window-id 0x12345: no such window"
  else
    XSCREENSAVER_WINDOW=0x12345 "$BIN" --data-dir "$WORK/wayland/data" --run-for 1 \
      >"$WORK/missing.out" 2>"$WORK/missing.err" || status=$?
    expected="zentrova: XSCREENSAVER_WINDOW 0x12345: no such window"
  fi
  [ "$status" -eq 2 ] || fail "exit status $status for a missing window ($source)"
  [ "$(cat "$WORK/missing.err")" = "$expected" ] ||
    fail "for a missing window ($source): $(cat "$WORK/missing.err")"
done
pass "a window id that names no window: one line, status 2"

# A saver in a window of its own (started by an idle tool): any key ends it, and it writes no
# configuration.
mkdir -p "$WORK/own/data"
"$BIN" --window --screensaver --seed 7 --data-dir "$WORK/own/data" >"$WORK/own.out" 2>"$WORK/own.err" &
PID=$!
OWN=$(timeout 10 xdotool search --sync --onlyvisible --name '^Zentrova$' | head -1) || true
[ -n "$OWN" ] || fail "no window of its own"
sleep 0.5
xdotool windowfocus --sync "$OWN" 2>/dev/null || true
xdotool key a
for _ in $(seq 1 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.01; done
kill -0 "$PID" 2>/dev/null && fail "a key did not end the saver in its own window"
status=0
wait "$PID" || status=$?
PID=
[ "$status" -eq 0 ] || fail "exit status $status after a key"
[ -z "$(ls "$WORK/own/data")" ] || fail "the saver wrote $(ls "$WORK/own/data")"
pass "in a window of its own a key ends the saver with status 0, and it writes no file"

# The pointer: the window (and the fullscreen one) appearing under a resting pointer leaves the
# saver running; a hand moving it 40,30 or clicking ends it, status 0, no file written.
pointer_ends() {
  local name=$1 action=$2 status=0
  shift 2
  mkdir -p "$WORK/$name/data"
  xdotool mousemove --sync 800 500
  "$BIN" --screensaver "$@" --seed 7 --data-dir "$WORK/$name/data" >"$WORK/$name.out" \
    2>"$WORK/$name.err" &
  PID=$!
  timeout 10 xdotool search --sync --onlyvisible --name '^Zentrova$' >/dev/null ||
    fail "$name: no window"
  sleep 1.5
  kill -0 "$PID" 2>/dev/null || fail "$name: the window appearing under the pointer ended the saver"
  if [ "$action" = move ]; then xdotool mousemove_relative --sync 40 30; else xdotool click 1; fi
  for _ in $(seq 1 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.01; done
  kill -0 "$PID" 2>/dev/null && fail "$name: the pointer ($action) did not end the saver"
  wait "$PID" || status=$?
  PID=
  [ "$status" -eq 0 ] || fail "$name: exit status $status after the pointer ($action)"
  [ -z "$(ls "$WORK/$name/data")" ] || fail "$name: the saver wrote $(ls "$WORK/$name/data")"
}
pointer_ends pointer-move move --window
pointer_ends pointer-click click --window
pointer_ends pointer-full move --fullscreen
pass "the window and the fullscreen one appearing under the pointer go on; a move of 40,30 or a click ends the saver, status 0, no file"

# The X server going away mid-run (killed), in the screensaver's window and then in a window of
# its own on a server of its own: one line naming what happened, status 1 (no signal, no core);
# the window's role saves its configuration first, the saver's leaves it as it was.
lose_x_server() {
  local role=$1 status=0
  shift
  mkdir -p "$WORK/lost-$role/data"
  printf 'Lngx = 2\r\n' >"$WORK/lost-$role/data/zentrova.uco"
  "$BIN" "$@" --seed 7 --data-dir "$WORK/lost-$role/data" >"$WORK/lost-$role.out" \
    2>"$WORK/lost-$role.err" &
  PID=$!
  for _ in $(seq 1 100); do grep -q 'normal shutdown' "$WORK/lost-$role.out" && break; sleep 0.05; done
  sleep 1
  kill -0 "$PID" 2>/dev/null || fail "the $role run ended before its X server went away"
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
  for _ in $(seq 1 500); do kill -0 "$PID" 2>/dev/null || break; sleep 0.01; done
  kill -0 "$PID" 2>/dev/null && fail "the $role run goes on without its X server"
  wait "$PID" || status=$?
  PID=
  [ "$status" -eq 1 ] || fail "exit status $status when the X server went away ($role)"
  [ "$(cat "$WORK/lost-$role.err")" = \
    "zentrova: the connection to the X server $DISPLAY was lost; the run ended" ] ||
    fail "when the X server went away ($role): $(cat "$WORK/lost-$role.err")"
}
lose_x_server saver --window-id "$WID"
OWNER_PID=
[ "$(cat "$WORK/lost-saver/data/zentrova.uco")" = "$(printf 'Lngx = 2\r\n')" ] ||
  fail "the saver changed the configuration when the X server went away"
start_xvfb 141 180 1024x768x24
lose_x_server window --window
grep -q '^moddel = ' "$WORK/lost-window/data/zentrova.uco" ||
  fail "the window's configuration was not saved when the X server went away"
pass "the X server killed mid-run: one line and status 1; the window saved its configuration first"

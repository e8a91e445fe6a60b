#!/usr/bin/env bash
# CPU cost of the window host under Xvfb against a bare SDL2 loop (bench/sdl_floor.cpp).
# For each window size: user+system seconds over a 30 s run (/usr/bin/time) of the window host
# with the animation running and with it paused by Space, its frames and steps per second, the
# headless host's steps per second for the same settings, and the same for sdl_floor.
# Usage: bench/window_cpu.sh BUILD_DIR [seconds]     (a Release build; needs xvfb and time)
set -euo pipefail
BUILD=$(realpath "${1:?build directory}")
SECONDS_RUN=${2:-30}
BIN="$BUILD/zentrova"
FLOOR="$BUILD/bench/sdl_floor"
WORK=$(mktemp -d)
XVFB_PID=
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
export SDL_AUDIODRIVER=dummy

start_xvfb() {  # screen size; the default window is the largest multiple of 640x480 in 3/4 of it
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" && wait "$XVFB_PID" 2>/dev/null || true
  for n in $(seq 99 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  Xvfb ":$n" -screen 0 "$1x24" -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
}
cpu() { awk '{printf "%.2f", $1 + $2}' "$1"; }
stat_field() { sed -n "s|.*, \([0-9.]*\) $2.*|\1|p" "$1" | tail -1; }
# user+system seconds of a running process from /proc (clock ticks).
proc_cpu() { awk -v hz="$(getconf CLK_TCK)" '{printf "%.3f", ($14 + $15) / hz}' "/proc/$1/stat"; }

echo "| window | what | CPU s in ${SECONDS_RUN} s | % of a core | frames/s | steps/s | headless steps/s |"
echo "|---|---|---|---|---|---|---|"
for size in 640x480 1280x960; do
  case $size in
    640x480) screen=1280x960 ;;
    1280x960) screen=1920x1440 ;;
  esac
  start_xvfb "$screen"
  w=${size%x*}
  h=${size#*x}

  # Animation running.
  /usr/bin/time -o "$WORK/time" -f "%U %S" "$BIN" --window --seed 7 --data-dir "$WORK/d1" \
    --run-for "$SECONDS_RUN" --stats >/dev/null 2>"$WORK/stats"
  "$BIN" --headless --seed 7 --data-dir "$WORK/d2" --run-for "$SECONDS_RUN" --stats \
    >/dev/null 2>"$WORK/hstats"
  c=$(cpu "$WORK/time")
  echo "| $size | running | $c | $(awk -v c="$c" -v s="$SECONDS_RUN" 'BEGIN{printf "%.1f", 100*c/s}') |" \
    "$(stat_field "$WORK/stats" frames/s) | $(stat_field "$WORK/stats" steps/s) |" \
    "$(stat_field "$WORK/hstats" steps/s) |"

  # Paused by Space after one second; the steady state is measured from 5 s on as well.
  /usr/bin/time -o "$WORK/time" -f "%U %S" "$BIN" --window --seed 7 --data-dir "$WORK/d3" \
    --keys "+1 space" --run-for "$SECONDS_RUN" --stats >/dev/null 2>"$WORK/stats" &
  timed=$!
  sleep 5
  pid=$(pgrep -P "$timed" zentrova)
  before=$(proc_cpu "$pid")
  sleep $((SECONDS_RUN - 10))
  after=$(proc_cpu "$pid")
  wait "$timed"
  c=$(cpu "$WORK/time")
  steady=$(awk -v a="$after" -v b="$before" -v s="$((SECONDS_RUN - 10))" 'BEGIN{printf "%.3f", 100*(a-b)/s}')
  echo "| $size | paused (whole run) | $c | $(awk -v c="$c" -v s="$SECONDS_RUN" 'BEGIN{printf "%.2f", 100*c/s}') |" \
    "$(stat_field "$WORK/stats" frames/s) | | |"
  echo "| $size | paused (steady, 5 s to $((SECONDS_RUN - 5)) s) | $(awk -v a="$after" -v b="$before" 'BEGIN{printf "%.3f", a-b}') in $((SECONDS_RUN - 10)) s | $steady | | | |"

  # The bare loop.
  /usr/bin/time -o "$WORK/time" -f "%U %S" "$FLOOR" "$SECONDS_RUN" "$w" "$h" 2>"$WORK/fstats"
  c=$(cpu "$WORK/time")
  echo "| $size | sdl_floor | $c | $(awk -v c="$c" -v s="$SECONDS_RUN" 'BEGIN{printf "%.1f", 100*c/s}') |" \
    "$(stat_field "$WORK/fstats" frames/s) | | |"
done

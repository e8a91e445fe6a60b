#!/usr/bin/env bash
# CPU cost of the window host under Xvfb, for each present path, against a bare SDL2 renderer
# loop (bench/sdl_floor.cpp). For each window size and path: the program's and the X server's
# user+system time from /proc over the steady part of a run (from 4 s to 4 s before its end),
# with the animation running and with it paused by Space; frames and steps per second of the
# running run beside the headless host's steps per second for the same settings.
# Usage: bench/window_cpu.sh BUILD_DIR [seconds] [sizes]   (a Release build; needs xvfb, xdotool)
#   sizes default to "640x480 1280x960 1600x1200"
set -euo pipefail
BUILD=$(realpath "${1:?build directory}")
SECONDS_RUN=${2:-20}
SIZES=${3:-640x480 1280x960 1600x1200}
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
STEADY=$((SECONDS_RUN - 8))
[ "$STEADY" -ge 4 ] || { echo "window_cpu: at least 12 seconds" >&2; exit 2; }

# A fresh X server for each run, so that its time counts one client only.
start_xvfb() {
  [ -n "$XVFB_PID" ] && { kill "$XVFB_PID"; wait "$XVFB_PID" 2>/dev/null || true; }
  local n
  for n in $(seq 99 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  Xvfb ":$n" -screen 0 1920x1440x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
}
# user+system seconds of a process (its threads included) from /proc.
proc_cpu() { awk -v hz="$(getconf CLK_TCK)" '{printf "%.3f", ($14 + $15) / hz}' "/proc/$1/stat"; }
percent() { awk -v a="$1" -v b="$2" -v s="$STEADY" 'BEGIN{printf "%.2f", 100 * (b - a) / s}'; }
stat_field() { sed -n "s|.*, \([0-9.]*\) $2.*|\1|p" "$1" | tail -1; }

# Runs "$@" in the background on a fresh X server, puts its window at $1 (WxH), and sets P and X
# to the program's and the server's % of a core over the steady part. The program's stderr goes
# to $WORK/stats.
measure() {
  local size=$1
  shift
  start_xvfb
  "$@" 2>"$WORK/stats" >/dev/null &
  local pid=$!
  local wid
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^(Zentrova|sdl_floor)$' | head -1)
  xdotool windowsize --sync "$wid" "${size%x*}" "${size#*x}"
  sleep 3.5
  local p0 x0 p1 x1
  p0=$(proc_cpu "$pid")
  x0=$(proc_cpu "$XVFB_PID")
  sleep "$STEADY"
  p1=$(proc_cpu "$pid")
  x1=$(proc_cpu "$XVFB_PID")
  wait "$pid"
  P=$(percent "$p0" "$p1")
  X=$(percent "$x0" "$x1")
}
row() {  # SIZE WHAT [FRAMES STEPS]
  echo "| $1 | $2 | $P | $X | $(awk -v a="$P" -v b="$X" 'BEGIN{print a + b}') | ${3:-} | ${4:-} |"
}

"$BIN" --headless --seed 7 --data-dir "$WORK/h" --run-for "$SECONDS_RUN" --stats >/dev/null \
  2>"$WORK/hstats"
HEADLESS=$(stat_field "$WORK/hstats" steps/s)

echo "CPU in % of a core from 4 s to $((SECONDS_RUN - 4)) s of ${SECONDS_RUN} s runs;" \
  "headless host: $HEADLESS steps/s"
echo
echo "| window | what | program | X server | sum | frames/s | steps/s |"
echo "|---|---|---|---|---|---|---|"
for size in $SIZES; do
  for path in ${PATHS:-surface renderer}; do
    measure "$size" "$BIN" --window --present "$path" --seed 7 --data-dir "$WORK/d" \
      --run-for "$SECONDS_RUN" --stats
    row "$size" "$path, running" "$(stat_field "$WORK/stats" frames/s)" \
      "$(stat_field "$WORK/stats" steps/s)"
    measure "$size" "$BIN" --window --present "$path" --seed 7 --data-dir "$WORK/d" \
      --keys "+1 space" --run-for "$SECONDS_RUN" --stats
    row "$size" "$path, paused"
  done
  measure "$size" "$FLOOR" "$SECONDS_RUN" "${size%x*}" "${size#*x}"
  row "$size" "bare SDL2 loop" "$(stat_field "$WORK/stats" frames/s)"
done

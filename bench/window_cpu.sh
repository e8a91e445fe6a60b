#!/usr/bin/env bash
# CPU cost of the window host under Xvfb, for each present path, against a bare SDL2 renderer
# loop (bench/sdl_floor.cpp) and, where built, a bare X client sending the same changes
# (bench/x_floor.cpp) a rectangle a request and as one clipped request, and a far lighter load of
# seven small diamonds. For each window size and path: the program's and the X server's
# CPU time (from /proc/*/task/*/schedstat, nanoseconds) over the steady part of a run, with the
# animation running and with it paused by Space; frames and steps per second of the running run
# beside the headless host's steps per second for the same run.
# Each figure is the median of REPEAT runs (3 unless set), taken in turn with the other rows, so
# that a slow spell of the machine does not fall on one row only.
# Usage: bench/window_cpu.sh BUILD_DIR [seconds] [sizes]   (a Release build; needs xvfb, xdotool)
#   seconds default to 15: the program shows its intro screen again 15 s after the start, which
#   is not the animation; the steady part is from 4 s to 1 s before the end.
#   sizes default to "640x480 1280x960 1600x1200"; PATHS="surface renderer" by default.
#   X_FROM=N: the X servers take the first free display number from N on (99).
#   X_MODES: the bare X client's forms to run ("rects clip diamonds").
set -euo pipefail
BUILD=$(realpath "${1:?build directory}")
SECONDS_RUN=${2:-15}
SIZES=${3:-640x480 1280x960 1600x1200}
REPEAT=${REPEAT:-3}
BIN="$BUILD/zentrova"
FLOOR="$BUILD/bench/sdl_floor"
X_FLOOR="$BUILD/bench/x_floor"
WANTED_X_MODES=${X_MODES-rects clip diamonds}
X_MODES=
[ -x "$X_FLOOR" ] && X_MODES=$WANTED_X_MODES
WORK=$(mktemp -d)
XVFB_PID=
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
export SDL_AUDIODRIVER=dummy
STEADY=$((SECONDS_RUN - 5))
[ "$STEADY" -ge 4 ] || { echo "window_cpu: at least 9 seconds" >&2; exit 2; }

# A fresh X server for each run (start_xvfb), so that its time counts one client only.
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
# CPU nanoseconds of a process, its threads included.
proc_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
percent() { awk -v a="$1" -v b="$2" -v s="$STEADY" 'BEGIN{printf "%.2f", (b - a) / s / 1e7}'; }
stat_field() { sed -n "s|.*, \([0-9.]*\) $2.*|\1|p" "$1" | tail -1; }
median() { tr ' ' '\n' | { grep . || true; } | sort -n | awk '{a[NR] = $1} END {if (NR) print a[int((NR + 1) / 2)]}'; }

# Runs "$@" in the background on a fresh X server, puts its window at $1 (WxH), and appends the
# program's and the server's % of a core over the steady part to the lists named by KEY; frames
# and steps per second from the program's --stats too.
declare -A P_OF X_OF SUM_OF FRAMES_OF STEPS_OF
measure() {
  local key=$1 size=$2
  shift 2
  start_xvfb 1920x1440x24
  "$@" 2>"$WORK/stats" >/dev/null &
  local pid=$!
  local wid
  wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^(Zentrova|sdl_floor|x_floor)$' | head -1)
  xdotool windowsize --sync "$wid" "${size%x*}" "${size#*x}"
  sleep 3.5
  local p0 x0 p1 x1
  p0=$(proc_ns "$pid")
  x0=$(proc_ns "$XVFB_PID")
  sleep "$STEADY"
  p1=$(proc_ns "$pid")
  x1=$(proc_ns "$XVFB_PID")
  wait "$pid"
  local p x
  p=$(percent "$p0" "$p1")
  x=$(percent "$x0" "$x1")
  P_OF[$key]="${P_OF[$key]:-} $p"
  X_OF[$key]="${X_OF[$key]:-} $x"
  SUM_OF[$key]="${SUM_OF[$key]:-} $(awk -v a="$p" -v b="$x" 'BEGIN{printf "%.2f", a + b}')"
  FRAMES_OF[$key]="${FRAMES_OF[$key]:-} $(stat_field "$WORK/stats" frames/s)"
  STEPS_OF[$key]="${STEPS_OF[$key]:-} $(stat_field "$WORK/stats" steps/s)"
}
# A fresh data folder for every run: a run saves its settings when it ends. Run in the
# background, it becomes the program itself, so that $! is the program's.
zentrova() {
  rm -rf "$WORK/d"
  exec "$BIN" --window --seed 7 --data-dir "$WORK/d" --run-for "$SECONDS_RUN" --stats "$@"
}

"$BIN" --headless --seed 7 --data-dir "$WORK/h" --run-for "$SECONDS_RUN" --stats >/dev/null \
  2>"$WORK/hstats"
HEADLESS=$(stat_field "$WORK/hstats" steps/s)

ROWS=()
for _ in $(seq 1 "$REPEAT"); do
  for size in $SIZES; do
    for path in ${PATHS:-surface renderer}; do
      measure "$size $path, running" "$size" zentrova --present "$path"
      measure "$size $path, paused" "$size" zentrova --present "$path" --keys "+1 space"
    done
    measure "$size bare SDL2 loop" "$size" "$FLOOR" "$SECONDS_RUN" "${size%x*}" "${size#*x}"
    for mode in $X_MODES; do
      measure "$size bare X client, $mode" "$size" "$X_FLOOR" "$mode" "$SECONDS_RUN" "${size%x*}" \
        "${size#*x}"
    done
  done
done

echo "CPU in % of a core from 4 s to $((SECONDS_RUN - 1)) s of ${SECONDS_RUN} s runs, median of" \
  "$REPEAT; headless host: $HEADLESS steps/s"
echo
echo "| window | what | program | X server | sum | frames/s | steps/s |"
echo "|---|---|---|---|---|---|---|"
for size in $SIZES; do
  keys=()
  for path in ${PATHS:-surface renderer}; do keys+=("$size $path, running" "$size $path, paused"); done
  keys+=("$size bare SDL2 loop")
  for mode in $X_MODES; do keys+=("$size bare X client, $mode"); done
  for key in "${keys[@]}"; do
    p=$(echo "${P_OF[$key]}" | median)
    x=$(echo "${X_OF[$key]}" | median)
    sum=$(echo "${SUM_OF[$key]}" | median)
    frames=
    steps=
    if [[ $key != *paused ]]; then
      frames=$(echo "${FRAMES_OF[$key]}" | median)
      steps=$(echo "${STEPS_OF[$key]}" | median)
    fi
    echo "| $size | ${key#"$size "} | $p | $x | $sum | $frames | $steps |"
  done
done

#!/usr/bin/env bash
# CPU cost of the window host on Wayland, under sway on its headless backend (pixman renderer,
# no Xwayland), for each present path: the program's and the compositor's CPU time (from
# /proc/*/task/*/schedstat, nanoseconds) over the steady part of a run, with the animation
# running and with it paused by Space; frames and steps per second of the running run. The
# Wayland counterpart of bench/window_cpu.sh (Xvfb), measured the same way.
# Each figure is the median of REPEAT runs (3 unless set), taken in turn with the other rows; a
# fresh compositor for every run, so that its time counts one client only.
# sway refuses root: as root the bench runs itself as the user zentrova-ci (as .ci/wayland_check.sh
# does), which must be able to run BUILD_DIR/zentrova.
# Usage: bench/wayland_cpu.sh BUILD_DIR [seconds] [sizes]   (a Release build; needs sway)
#   seconds default to 15 (the intro screen comes back after 15 s); the steady part is from 4 s
#   to 1 s before the end. sizes (the output's, which the tiled window fills) default to
#   "640x480"; PATHS="surface renderer" by default.
set -euo pipefail
BUILD=$(realpath "${1:?build directory}")
SECONDS_RUN=${2:-15}
SIZES=${3:-640x480}
REPEAT=${REPEAT:-3}
BIN="$BUILD/zentrova"
command -v sway >/dev/null || { echo "wayland_cpu: needs sway" >&2; exit 2; }
if [ "$(id -u)" -eq 0 ]; then
  runuser -u zentrova-ci -- test -x "$BIN" ||
    { echo "wayland_cpu: zentrova-ci cannot run $BIN" >&2; exit 2; }
  SELF=$(realpath "$0")
  cd /
  exec runuser -u zentrova-ci -- env REPEAT="$REPEAT" PATHS="${PATHS:-}" \
    bash "$SELF" "$BUILD" "$SECONDS_RUN" "$SIZES"
fi
WORK=$(mktemp -d)
SWAY_PID=
cleanup() {
  [ -n "$SWAY_PID" ] && kill "$SWAY_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
STEADY=$((SECONDS_RUN - 5))
[ "$STEADY" -ge 4 ] || { echo "wayland_cpu: at least 9 seconds" >&2; exit 2; }
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=wayland
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

start_sway() {  # SIZE
  if [ -n "$SWAY_PID" ]; then
    kill "$SWAY_PID"
    wait "$SWAY_PID" 2>/dev/null || true
  fi
  rm -f "$XDG_RUNTIME_DIR"/sway-ipc.*.sock "$XDG_RUNTIME_DIR"/wayland-*
  cat >"$WORK/sway.conf" <<CONF
output HEADLESS-1 resolution $1 scale 1
xwayland disable
default_border none
default_floating_border none
seat * hide_cursor 100
CONF
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$WORK/sway.conf" >"$WORK/sway.log" 2>&1 &
  SWAY_PID=$!
  for _ in $(seq 1 100); do
    SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -1) || true
    [ -n "$SWAYSOCK" ] && [ -S "$XDG_RUNTIME_DIR/wayland-1" ] && break
    sleep 0.05
  done
  [ -n "$SWAYSOCK" ] || { echo "wayland_cpu: sway did not start" >&2; exit 1; }
  export SWAYSOCK WAYLAND_DISPLAY=wayland-1
}
proc_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
percent() { awk -v a="$1" -v b="$2" -v s="$STEADY" 'BEGIN{printf "%.2f", (b - a) / s / 1e7}'; }
stat_field() { sed -n "s|.*, \([0-9.]*\) $2.*|\1|p" "$1" | tail -1; }
median() { tr ' ' '\n' | { grep . || true; } | sort -n | awk '{a[NR] = $1} END {if (NR) print a[int((NR + 1) / 2)]}'; }

declare -A P_OF C_OF SUM_OF FRAMES_OF STEPS_OF
measure() {  # KEY SIZE ARGS...
  local key=$1 size=$2
  shift 2
  start_sway "$size"
  rm -rf "$WORK/d"
  "$BIN" --window --seed 7 --data-dir "$WORK/d" --run-for "$SECONDS_RUN" --stats "$@" \
    2>"$WORK/stats" >/dev/null &
  local pid=$!
  for _ in $(seq 1 100); do
    swaymsg -t get_tree 2>/dev/null | grep -q '"name": "Zentrova"' && break
    sleep 0.05
  done
  sleep 3.5
  local p0 c0 p1 c1 p c
  p0=$(proc_ns "$pid")
  c0=$(proc_ns "$SWAY_PID")
  sleep "$STEADY"
  p1=$(proc_ns "$pid")
  c1=$(proc_ns "$SWAY_PID")
  wait "$pid" || { echo "wayland_cpu: $key: the program failed" >&2; cat "$WORK/stats" >&2; exit 1; }
  p=$(percent "$p0" "$p1")
  c=$(percent "$c0" "$c1")
  P_OF[$key]="${P_OF[$key]:-} $p"
  C_OF[$key]="${C_OF[$key]:-} $c"
  SUM_OF[$key]="${SUM_OF[$key]:-} $(awk -v a="$p" -v b="$c" 'BEGIN{printf "%.2f", a + b}')"
  FRAMES_OF[$key]="${FRAMES_OF[$key]:-} $(stat_field "$WORK/stats" frames/s)"
  STEPS_OF[$key]="${STEPS_OF[$key]:-} $(stat_field "$WORK/stats" steps/s)"
}

for _ in $(seq 1 "$REPEAT"); do
  for size in $SIZES; do
    for path in ${PATHS:-surface renderer}; do
      measure "$size $path, running" "$size" --present "$path"
      measure "$size $path, paused" "$size" --present "$path" --keys "+1 space"
    done
  done
done

echo "CPU in % of a core from 4 s to $((SECONDS_RUN - 1)) s of ${SECONDS_RUN} s runs under sway" \
  "headless (pixman), median of $REPEAT"
echo
echo "| output | what | program | compositor | sum | frames/s | steps/s |"
echo "|---|---|---|---|---|---|---|"
for size in $SIZES; do
  for path in ${PATHS:-surface renderer}; do
    for state in running paused; do
      key="$size $path, $state"
      frames=
      steps=
      if [ "$state" = running ]; then
        frames=$(echo "${FRAMES_OF[$key]}" | median)
        steps=$(echo "${STEPS_OF[$key]}" | median)
      fi
      echo "| $size | $path, $state | $(echo "${P_OF[$key]}" | median) |" \
        "$(echo "${C_OF[$key]}" | median) | $(echo "${SUM_OF[$key]}" | median) | $frames | $steps |"
    done
  done
done

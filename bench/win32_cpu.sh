#!/usr/bin/env bash
# CPU cost of the Win32 window under Wine beside the Linux SDL window, both at 640x480 on Xvfb
# with the default scene running: the program's, the X server's and (under Wine) wineserver's
# share of a core over the steady part of a run, from /proc/*/task/*/schedstat, and the frames
# a second from --stats. Each figure is the median of REPEAT runs (3 unless set).
# Usage: bench/win32_cpu.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR [seconds]   (needs wine, xvfb,
#   xdotool; seconds default to 14: the steady part is from 4 s to 1 s before the end;
#   X_CHECK_DISPLAY=N puts its Xvfb on :N alone, as in the X checks)
set -euo pipefail
WINDOWS=$(realpath "${1:?windows build directory}")
LINUX=$(realpath "${2:?linux build directory}")
SECONDS_RUN=${3:-14}
REPEAT=${REPEAT:-3}
STEADY=$((SECONDS_RUN - 5))
WORK=$(mktemp -d)
XVFB_PID=
export WINEPREFIX="$WORK/prefix" WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
export SDL_AUDIODRIVER=dummy
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
proc_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%.0f", s}'; }
percent() { awk -v a="$1" -v b="$2" -v s="$STEADY" 'BEGIN{printf "%.2f", (b - a) / s / 1e7}'; }
median() { tr ' ' '\n' | { grep . || true; } | sort -n | awk '{a[NR] = $1} END {if (NR) print a[int((NR + 1) / 2)]}'; }

start_xvfb 1280x960x24 181
timeout 180 wine "$WINDOWS/zentrova.exe" --version >/dev/null 2>&1  # the prefix, once

declare -A P_OF X_OF S_OF FRAMES_OF
measure() {  # KEY COMMAND...
  local key=$1
  shift
  start_xvfb 1280x960x24 181
  "$@" --seed 7 --run-for "$SECONDS_RUN" --stats >/dev/null 2>"$WORK/stats" &
  local pid=$!
  local wid
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Zentrova$' | head -1)
  xdotool windowsize --sync "$wid" 640 480 2>/dev/null || true
  sleep 3.5
  local server
  server=$(pgrep -n wineserver || true)
  local p0 x0 s0=0 p1 x1 s1=0
  p0=$(proc_ns "$pid")
  x0=$(proc_ns "$XVFB_PID")
  [ -n "$server" ] && s0=$(proc_ns "$server")
  sleep "$STEADY"
  p1=$(proc_ns "$pid")
  x1=$(proc_ns "$XVFB_PID")
  [ -n "$server" ] && s1=$(proc_ns "$server")
  wait "$pid"
  P_OF[$key]="${P_OF[$key]:-} $(percent "$p0" "$p1")"
  X_OF[$key]="${X_OF[$key]:-} $(percent "$x0" "$x1")"
  S_OF[$key]="${S_OF[$key]:-} $(percent "$s0" "$s1")"
  FRAMES_OF[$key]="${FRAMES_OF[$key]:-} $(sed -n 's/.*, \([0-9.]*\) frames\/s.*/\1/p' "$WORK/stats")"
}
for _ in $(seq 1 "$REPEAT"); do
  measure linux "$LINUX/zentrova" --window --data-dir "$WORK/linux"
  measure wine wine "$WINDOWS/zentrova.exe" --win32 --data-dir "Z:${WORK//\//\\}\\wine"
done
printf '%-28s %9s %9s %11s %9s\n' "640x480, % of a core" program "X server" wineserver frames/s
for key in linux wine; do
  printf '%-28s %9s %9s %11s %9s\n' \
    "$([ $key = linux ] && echo "Linux SDL window" || echo "Win32 window under Wine")" \
    "$(echo "${P_OF[$key]}" | median)" "$(echo "${X_OF[$key]}" | median)" \
    "$([ $key = linux ] && echo - || echo "${S_OF[$key]}" | median)" \
    "$(echo "${FRAMES_OF[$key]}" | median)"
done

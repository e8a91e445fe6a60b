#!/usr/bin/env bash
# The pace of each real-time front-end against the headless host: the same seed run for the same
# time on the headless host, in the window under Xvfb, in the terminal inside tmux and on the page
# in headless chromium; steps per second from each one's --stats and their ratio to the headless
# host's, the wall time the run took, and, in the window and the terminal, the voluntary context
# switches a second (wakes) of the PC's thread and of the main thread over the steady part.
# The PC's thread is the thread other than the main one with the most switches (threads have no
# names); the steady part runs from WAKES_FROM s (5) to 2 s before the end.
# Usage: bench/pace.sh BUILD_DIR [seconds]     (a Release build; needs xvfb, xdotool, tmux)
#   seconds default to 60. SEED (4), FRONTENDS ("window terminal page"), WEB (the page's build,
#   build/web beside BUILD_DIR's source: cmake --preset web; the page is skipped without it).
#   LOAD=1: the same with busy loops on all but two cores, ended at the end.
#   BOUND=P: exit 1 when a front-end's steps/s differ from the headless host's by more than P %.
#   X_FROM=N: the X servers take the first free display number from N on (99).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath "${1:?build directory}")
SECONDS_RUN=${2:-60}
SEED=${SEED:-4}
FRONTENDS=${FRONTENDS:-window terminal page}
WEB=${WEB:-$ROOT/build/web}
WAKES_FROM=${WAKES_FROM:-5}
BIN="$BUILD/zentrova"
WORK=$(mktemp -d)
SOCKET="zentrova-pace-$$"
XVFB_PID=
CLIENT_PID=
LOAD_PIDS=()
cleanup() {
  [ -n "$CLIENT_PID" ] && kill "$CLIENT_PID" 2>/dev/null || true
  tmux -L "$SOCKET" kill-server 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  for pid in "${LOAD_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
trap cleanup EXIT
export SDL_AUDIODRIVER=dummy
STEADY_TO=$((SECONDS_RUN - 2))
[ "$STEADY_TO" -gt "$WAKES_FROM" ] || { echo "pace: at least $((WAKES_FROM + 3)) seconds" >&2; exit 2; }

now() { date +%s.%N; }
stat_field() { sed -n "s|.*, \([0-9.]*\) $2.*|\1|p" "$1" | tail -1; }
# "TID SWITCHES" for every thread of a process.
switches() {
  local t
  for t in /proc/"$1"/task/*; do
    echo "${t##*/} $(awk '/^voluntary_ctxt_switches/ {print $2}' "$t/status" 2>/dev/null)"
  done
}
# Waits for a process that is not our child to end (tmux may take a second to reap it).
wait_gone() {
  while [ -e "/proc/$1" ] && [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]; do
    sleep 0.02
  done
}
# Samples the switches of process $1 at WAKES_FROM s and STEADY_TO s after `now` $2 into
# $WORK/s0 and $WORK/s1.
sample_wakes() {
  local pid=$1 start=$2
  sleep "$(awk -v s="$start" -v n="$(now)" -v at="$WAKES_FROM" 'BEGIN{d = s + at - n; print (d > 0 ? d : 0)}')"
  switches "$pid" >"$WORK/s0"
  sleep $((STEADY_TO - WAKES_FROM))
  switches "$pid" >"$WORK/s1"
}
# "PC_WAKES MAIN_WAKES" a second from the two samples of process $1.
wakes() {
  awk -v main="$1" -v span=$((STEADY_TO - WAKES_FROM)) '
    NR == FNR { before[$1] = $2; next }
    ($1 in before) {
      d = ($2 - before[$1]) / span
      if ($1 == main) m = d; else if (d > pc) pc = d
    }
    END { printf "%.1f %.1f", pc, m }' "$WORK/s0" "$WORK/s1"
}

headless() {
  "$BIN" --headless --seed "$SEED" --data-dir "$WORK/d" --run-for "$SECONDS_RUN" --stats \
    >/dev/null 2>"$WORK/stats"
  RESULT_WALL=-
  RESULT_WAKES="- -"
}

window() {
  start_xvfb 1280x1024x24
  local start pid
  start=$(now)
  "$BIN" --window --seed "$SEED" --data-dir "$WORK/d" --run-for "$SECONDS_RUN" --stats \
    >/dev/null 2>"$WORK/stats" &
  pid=$!
  sample_wakes "$pid" "$start"
  wait "$pid"
  RESULT_WALL=$(awk -v a="$start" -v b="$(now)" 'BEGIN{printf "%.2f", b - a}')
  RESULT_WAKES=$(wakes "$pid")
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=
}

# In an 80x50 pane, a client attached through a pty as a user's terminal would be, so that tmux
# draws for it.
terminal() {
  printf 'set -sg escape-time 0\nset -g status off\n' >"$WORK/tmux.conf"
  cat >"$WORK/run.sh" <<EOF
echo \$\$ >"$WORK/pid"
COLORTERM=truecolor exec "$BIN" --terminal --seed "$SEED" --data-dir "$WORK/d" \
  --run-for "$SECONDS_RUN" --stats 2>"$WORK/stats"
EOF
  local tm=(tmux -L "$SOCKET" -f "$WORK/tmux.conf")
  "${tm[@]}" new-session -d -s t -x 80 -y 50 "sleep 1000"
  "${tm[@]}" set -g window-size manual
  rm -f "$WORK/in"
  mkfifo "$WORK/in"
  exec 7<>"$WORK/in"
  script -qfc "tmux -L $SOCKET attach -t t" /dev/null <"$WORK/in" >/dev/null 2>&1 &
  CLIENT_PID=$!
  sleep 0.5
  rm -f "$WORK/pid"
  local start pid
  start=$(now)
  "${tm[@]}" respawn-pane -k -t t "sh $WORK/run.sh"
  for _ in $(seq 1 100); do [ -s "$WORK/pid" ] && break; sleep 0.02; done
  pid=$(cat "$WORK/pid")
  sample_wakes "$pid" "$start"
  wait_gone "$pid"
  RESULT_WALL=$(awk -v a="$start" -v b="$(now)" 'BEGIN{printf "%.2f", b - a}')
  RESULT_WAKES=$(wakes "$pid")
  kill "$CLIENT_PID" 2>/dev/null || true
  wait "$CLIENT_PID" 2>/dev/null || true
  CLIENT_PID=
  exec 7>&-
  "${tm[@]}" kill-server 2>/dev/null || true
}

# A fresh chromium profile each run: the page's data starts empty.
page() {
  cat >"$WORK/page.mjs" <<'EOF'
const { Browser, findChromium } = await import(`${process.env.ROOT}/tests/web/cdp.mjs`);
const { servePage } = await import(`${process.env.ROOT}/scripts/serve_page.mjs`);
const seconds = Number(process.env.SECONDS_RUN);
const server = await servePage(process.env.PAGE);
const browser = await Browser.launch(findChromium());
const start = performance.now();
await browser.navigate(`http://127.0.0.1:${server.address().port}/` +
                       `?seed=${process.env.SEED}&run-for=${seconds}&stats`);
const ended = await browser.waitFor('zentrovaPage.ended', seconds * 2 + 30);
console.log(((performance.now() - start) / 1000).toFixed(2));
console.error(ended.stats);
await browser.close();
server.close();
EOF
  ROOT="$ROOT" PAGE="$WEB/page" SEED="$SEED" SECONDS_RUN="$SECONDS_RUN" \
    node "$WORK/page.mjs" >"$WORK/page.out" 2>"$WORK/stats" || { cat "$WORK/stats" >&2; return 1; }
  RESULT_WALL=$(cat "$WORK/page.out")
  RESULT_WAKES="- -"
}

if [ "${LOAD:-0}" = 1 ]; then
  for _ in $(seq 1 $(($(nproc) - 2))); do
    sh -c 'while :; do :; done' &
    LOAD_PIDS+=($!)
  done
fi

echo "seed $SEED, --run-for $SECONDS_RUN, $([ "${LOAD:-0}" = 1 ] && echo "${#LOAD_PIDS[@]} busy loops" ||
  echo "no load"); wakes a second from ${WAKES_FROM} s to ${STEADY_TO} s"
echo
echo "| front-end | steps/s | ratio to headless | wall s | PC thread wakes/s | main thread wakes/s |"
echo "|---|---|---|---|---|---|"
HEADLESS=
FAILED=0
for frontend in headless $FRONTENDS; do
  if [ "$frontend" = page ] && [ ! -e "$WEB/page/zentrova.wasm" ]; then
    echo "| page | (skipped: no $WEB/page; cmake --preset web && cmake --build --preset web) | | | | |"
    continue
  fi
  rm -rf "$WORK/d" "$WORK/stats"
  "$frontend"
  steps=$(stat_field "$WORK/stats" steps/s)
  [ -n "$steps" ] || { echo "pace: $frontend gave no --stats:" >&2; cat "$WORK/stats" >&2; exit 1; }
  [ -n "$HEADLESS" ] || HEADLESS=$steps
  ratio=$(awk -v a="$steps" -v h="$HEADLESS" 'BEGIN{printf "%.4f", a / h}')
  read -r pc_wakes main_wakes <<<"$RESULT_WAKES"
  echo "| $frontend | $steps | $ratio | $RESULT_WALL | $pc_wakes | $main_wakes |"
  if [ -n "${BOUND:-}" ] &&
    awk -v r="$ratio" -v b="$BOUND" 'BEGIN{d = r - 1; if (d < 0) d = -d; exit !(100 * d > b)}'; then
    echo "pace: $frontend is $ratio of the headless host's pace, beyond $BOUND %" >&2
    FAILED=1
  fi
done
exit "$FAILED"

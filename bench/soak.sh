#!/usr/bin/env bash
# The soak: long whole-process runs of the real-time front-ends, sampled from outside every minute:
# resident memory (VmRSS), open descriptors (/proc/PID/fd), threads, and steps/s over the minute
# (from the program's --stats-log). Printed as a table a run, then its largest growth of memory
# and descriptors from the first minute's sample on, the memory's trend from minute 2 and the
# range and median of steps/s; at the end each run's status, its --stats line and whether its
# configuration was saved.
#   window    the window under Xvfb at default settings
#   dl0       the window at dl0, a random key every KEY_EVERY s (xdotool; only keys that neither
#             end the run, pause it, freeze the squares nor open a prompt or a screen)
#   terminal  the terminal in an 80x50 tmux pane with a client attached
#   page      the page in headless chromium (the sums over chromium's processes; beside them the
#             program's wasm heap and the page's JavaScript heap)
#   eight     eight windows at once on one Xvfb (a saver per monitor): sums, steps/s lowest-highest
# Usage: bench/soak.sh BUILD_DIR [WINDOW_MIN] [TERMINAL_MIN] [PAGE_MIN]
#   minutes default to 60, 60 and 30 (window, dl0 and eight take WINDOW_MIN). SOAKS ("window dl0
#   terminal page eight") picks the runs; PARALLEL=1 runs them at once (separate processes, each
#   its own display), else one after another. SAMPLE (60) is the seconds between samples, SEED
#   (4), KEY_EVERY (3), DISPLAY_FROM (first X display tried, 99), WEB (the page's build, build/web
#   beside BUILD_DIR's source), OUT (a folder to keep the runs' logs and tables in).
#   Needs xvfb xdotool tmux; the page needs node, chromium and cmake --preset web.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)

# --- one run: soak.sh --one NAME MINUTES BUILD_DIR, its table on standard output ---
if [ "${1:-}" = --one ]; then
  NAME=$2 MINUTES=$3 BIN="$4/zentrova"
  SAMPLE=${SAMPLE:-60} SEED=${SEED:-4} KEY_EVERY=${KEY_EVERY:-3}
  WORK=$(mktemp -d "${OUT:-/tmp}/soak-$NAME-XXXX")
  PIDS=() HELPERS=() XVFB_PID= SOCKET="zentrova-soak-$$"
  cleanup() {
    for pid in "${HELPERS[@]}" "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    tmux -L "$SOCKET" kill-server 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  }
  trap cleanup EXIT
  export SDL_AUDIODRIVER=dummy
  # The program outlives the sampling by a little and then ends on its own, as Esc would.
  RUN_FOR=$((MINUTES * SAMPLE + 20))

  . "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
  # Copy I of the window, with the system options given.
  start_window() {
    local i=$1
    shift
    "$BIN" --window --seed $((SEED + i)) --data-dir "$WORK/d$i" --run-for "$RUN_FOR" --stats \
      --stats-log "$WORK/pace$i" "$@" >"$WORK/out$i" 2>"$WORK/err$i" &
    PIDS+=($!)
  }
  # The keys: display modes, Alt+C, Alt+J, Alt+L, Alt+S and Alt+X.
  type_keys() {
    local keys=(g s d q u alt+c alt+j alt+l alt+s alt+x) wid
    wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^Zentrova$' | head -1)
    xdotool windowfocus --sync "$wid"
    while :; do
      sleep "$KEY_EVERY"
      xdotool key "${keys[RANDOM % ${#keys[@]}]}"
      echo >>"$WORK/keys"
    done
  }

  case "$NAME" in
    window)
      start_xvfb 1280x1024x24 "${DISPLAY_FROM:-99}"
      start_window 0
      ;;
    dl0)
      start_xvfb 1280x1024x24 "${DISPLAY_FROM:-99}"
      start_window 0 dl0
      type_keys >/dev/null 2>&1 &
      HELPERS+=($!)
      ;;
    eight)
      start_xvfb 1280x1024x24 "${DISPLAY_FROM:-99}"
      for i in 0 1 2 3 4 5 6 7; do start_window "$i"; done
      ;;
    terminal)
      printf 'set -sg escape-time 0\nset -g status off\n' >"$WORK/tmux.conf"
      cat >"$WORK/run.sh" <<EOF
echo \$\$ >"$WORK/shell"
COLORTERM=truecolor "$BIN" --terminal --seed "$SEED" --data-dir "$WORK/d0" \
  --run-for "$RUN_FOR" --stats --stats-log "$WORK/pace0" 2>"$WORK/err0"
echo \$? >"$WORK/status0"
EOF
      tm=(tmux -L "$SOCKET" -f "$WORK/tmux.conf")
      "${tm[@]}" new-session -d -s t -x 80 -y 50 "sleep 100000"
      "${tm[@]}" set -g window-size manual
      mkfifo "$WORK/in"
      exec 7<>"$WORK/in"
      script -qfc "tmux -L $SOCKET attach -t t" /dev/null <"$WORK/in" >/dev/null 2>&1 &
      HELPERS+=($!)
      sleep 0.5
      "${tm[@]}" respawn-pane -k -t t "sh $WORK/run.sh"
      for _ in $(seq 1 100); do
        [ -s "$WORK/shell" ] && pid=$(ps -o pid= --ppid "$(cat "$WORK/shell")") && [ -n "$pid" ] && break
        sleep 0.02
      done
      PIDS+=($pid)
      ;;
    page)
      cat >"$WORK/page.mjs" <<'EOF'
// Keeps the page running, copies its pace log out every second and writes chromium's pid.
import { writeFileSync } from 'node:fs';
const { Browser, findChromium } = await import(`${process.env.ROOT}/tests/web/cdp.mjs`);
const { servePage } = await import(`${process.env.ROOT}/scripts/serve_page.mjs`);
const work = process.env.WORK;
const server = await servePage(process.env.PAGE);
const browser = await Browser.launch(findChromium());
writeFileSync(`${work}/browser`, String(browser.process.pid));
await browser.navigate(`http://127.0.0.1:${server.address().port}/?seed=${process.env.SEED}` +
                       `&run-for=${process.env.RUN_FOR}&stats&stats-log=/tmp/pace`);
const copy = setInterval(async () => {
  const log = await browser.evaluate(`(() => { try { return FS.readFile('/tmp/pace',
    { encoding: 'utf8' }); } catch (e) { return ''; } })()`);
  writeFileSync(`${work}/pace0`, log);
  // The program's own memory (the wasm heap) and the page's JavaScript heap, apart from
  // chromium's.
  const heaps = await browser.evaluate(
    '[HEAPU8.length, performance.memory ? performance.memory.usedJSHeapSize : 0].join(" ")');
  writeFileSync(`${work}/heaps`, heaps);
}, 1000);
const ended = await browser.waitFor('zentrovaPage.ended', Number(process.env.RUN_FOR) * 2 + 60);
clearInterval(copy);
writeFileSync(`${work}/err0`, ended.stats + '\n');
writeFileSync(`${work}/status0`, String(ended.status));
const text = await browser.evaluate("document.body.innerText");
writeFileSync(`${work}/out0`, text);
const config = await browser.evaluate("zentrovaPage.file('zentrova.uco') !== null");
writeFileSync(`${work}/saved0`, String(config));
await browser.close();
server.close();
EOF
      ROOT="$ROOT" PAGE="${WEB:-$ROOT/build/web}/page" SEED="$SEED" RUN_FOR="$RUN_FOR" \
        WORK="$WORK" node "$WORK/page.mjs" >"$WORK/node.out" 2>&1 &
      NODE_PID=$!
      for _ in $(seq 1 200); do [ -s "$WORK/browser" ] && break; sleep 0.05; done
      BROWSER=$(cat "$WORK/browser")
      ;;
    *)
      echo "soak: no run named '$NAME'" >&2
      exit 2
      ;;
  esac
  START=$(date +%s.%N)

  # The processes sampled: the program's copies, or chromium and all its descendants.
  sampled() {
    if [ "$NAME" = page ]; then
      ps -e -o pid=,ppid= | awk -v root="$BROWSER" '
        { parent[$1] = $2 }
        END { for (p in parent) { q = p; while (q in parent && q != root) q = parent[q]; if (q == root) print p } }'
    else
      printf '%s\n' "${PIDS[@]}"
    fi
  }
  # "RSS_KB FDS THREADS" summed over the processes sampled.
  usage() {
    local pid rss=0 fds=0 threads=0 r t
    for pid in $(sampled); do
      r=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null) || continue
      t=$(awk '/^Threads/ {print $2}' "/proc/$pid/status" 2>/dev/null) || continue
      rss=$((rss + ${r:-0}))
      threads=$((threads + ${t:-0}))
      fds=$((fds + $(ls "/proc/$pid/fd" 2>/dev/null | wc -l)))
    done
    echo "$rss $fds $threads"
  }
  COPIES=1
  [ "$NAME" = eight ] && COPIES=8
  # The last "SECONDS STEPS" line of each copy's pace log, one a line, "0 0" before its first.
  paces() {
    local i line
    for i in $(seq 0 $((COPIES - 1))); do
      line=$(tail -n 1 "$WORK/pace$i" 2>/dev/null) || true
      echo "${line:-0 0}"
    done
  }
  # The first minute counts from every copy's first line.
  for _ in $(seq 1 200); do
    [ "$(paces | grep -vc '^0 0$')" -ge "$COPIES" ] && break
    sleep 0.05
  done
  echo "### $NAME: $COPIES process$([ "$COPIES" -gt 1 ] && echo "es at once"), seed $SEED," \
    "$MINUTES min, a sample every $SAMPLE s"
  echo
  HEAP_HEAD= HEAP_RULE=
  [ "$NAME" = page ] && HEAP_HEAD=" wasm heap MiB | JS heap MiB |" HEAP_RULE="---|---|"
  echo "| minute | RSS MiB | descriptors | threads | steps/s$([ "$COPIES" -gt 1 ] && echo " (lowest-highest copy)") |$HEAP_HEAD"
  echo "|---|---|---|---|---|$HEAP_RULE"
  paces >"$WORK/paces.prev"
  for m in $(seq 1 "$MINUTES"); do
    sleep "$(awk -v s="$START" -v n="$(date +%s.%N)" -v at=$((m * SAMPLE)) 'BEGIN{d = s + at - n; print (d > 0 ? d : 0)}')"
    read -r rss fds threads <<<"$(usage)"
    paces >"$WORK/paces.now"
    steps=$(paste -d' ' "$WORK/paces.prev" "$WORK/paces.now" | awk '
      { d = $3 - $1; r = d > 0 ? ($4 - $2) / d : 0; if (NR == 1 || r < lo) lo = r; if (NR == 1 || r > hi) hi = r }
      END { lo = sprintf("%.1f", lo); hi = sprintf("%.1f", hi); print (lo == hi ? lo : lo "-" hi) }')
    mv "$WORK/paces.now" "$WORK/paces.prev"
    echo "$m $rss $fds $threads $steps" >>"$WORK/samples"
    heaps=
    [ "$NAME" = page ] &&
      heaps=$(awk '{ printf " %.1f | %.1f |", $1 / 1048576, $2 / 1048576 }' "$WORK/heaps" 2>/dev/null)
    printf '| %d | %.1f | %d | %d | %s |%s\n' "$m" "$(awk -v k="$rss" 'BEGIN{print k / 1024}')" \
      "$fds" "$threads" "$steps" "$heaps"
  done
  echo
  median=$(cut -d' ' -f5 "$WORK/samples" | cut -d- -f1 | sort -n |
    awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  awk -v median="$median" -v per_hour=$((3600 / SAMPLE)) '
    NR == 1 { rss0 = $2; fds0 = $3; th0 = $4 }
    { if ($2 - rss0 > grow) grow = $2 - rss0; if ($3 - fds0 > fgrow) fgrow = $3 - fds0
      if ($4 != th0) thchange = 1
      n = split($5, r, "-")
      for (i = 1; i <= n; ++i) { if (!seen || r[i] < lo) lo = r[i]; if (!seen || r[i] > hi) hi = r[i]; seen = 1 }
      # The trend of memory from minute 2 on: the first minute takes the start-up.
      if (NR > 1) { k++; sx += $1; sy += $2; sxx += $1 * $1; sxy += $1 * $2 } }
    END {
      d = k * sxx - sx * sx
      slope = d > 0 ? (k * sxy - sx * sy) / d : 0
      printf "memory: largest growth from minute 1 %d KiB (%.2f %%), trend from minute 2 %+.0f KiB an hour; " \
             "descriptors: largest growth %d; threads %s; steps/s lowest %.1f, median %.1f, highest %.1f\n",
             grow, 100 * grow / rss0, per_hour * slope, fgrow, thchange ? "changed" : "constant", lo, median, hi }' \
    "$WORK/samples"

  # The end: every copy ends on its own at --run-for, status 0, its configuration saved.
  if [ "$NAME" = page ]; then
    wait "$NODE_PID" || true
    echo "page: status $(cat "$WORK/status0" 2>/dev/null || echo '?'), $(cat "$WORK/err0" 2>/dev/null)," \
      "configuration kept: $(cat "$WORK/saved0" 2>/dev/null || echo '?')"
  else
    i=0
    for pid in "${PIDS[@]}"; do
      if [ "$NAME" = terminal ]; then
        while [ ! -s "$WORK/status0" ]; do sleep 0.2; done
        status=$(cat "$WORK/status0")
      else
        status=0
        wait "$pid" || status=$?
      fi
      saved=no
      [ -s "$WORK/d$i/zentrova.uco" ] && saved=yes
      echo "copy $i: status $status, $(tail -n 1 "$WORK/err$i"), configuration saved: $saved"
      i=$((i + 1))
    done
    [ -s "$WORK/keys" ] && echo "keys typed: $(wc -l <"$WORK/keys")"
  fi
  PIDS=()
  exit 0
fi

BUILD=$(realpath "${1:?build directory}")
WINDOW_MIN=${2:-60}
TERMINAL_MIN=${3:-60}
PAGE_MIN=${4:-30}
SOAKS=${SOAKS:-window dl0 terminal page eight}
OUT=${OUT:-$(mktemp -d)}
export OUT
mkdir -p "$OUT"
minutes() { case $1 in terminal) echo "$TERMINAL_MIN" ;; page) echo "$PAGE_MIN" ;; *) echo "$WINDOW_MIN" ;; esac; }
offset=0
for soak in $SOAKS; do
  # Each run its own X display when they run at once.
  DISPLAY_FROM=$((${DISPLAY_FROM:-99} + offset)) "$0" --one "$soak" "$(minutes "$soak")" "$BUILD" \
    >"$OUT/$soak.table" 2>&1 &
  offset=$((offset + 1))
  if [ "${PARALLEL:-0}" = 1 ]; then sleep 2; else wait $! || true; fi
done
wait
for soak in $SOAKS; do
  cat "$OUT/$soak.table"
  echo
done

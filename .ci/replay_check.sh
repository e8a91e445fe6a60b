#!/usr/bin/env bash
# A window session replayed on the headless host: keys typed into the window by the X server
# (xdotool), the session's journal written at its end; the journal played with --headless on a
# fresh copy of the same starting data folder gives the same recording (the last frame the
# user watched included), a configuration file byte for byte the window's own, and the same
# journal again. Then the same with the session ended from outside (SIGTERM).
# Needs: xvfb xdotool imagemagick.
# Usage: .ci/replay_check.sh [path/to/zentrova]
set -euo pipefail
BIN=$(realpath "${1:-build/ci/zentrova}")
CHECK_NAME="replay check"
CHECK_PIDS="PID"
PID=
. "$(dirname "$0")/x_check_lib.sh"

# GIF when the build writes it, else WebP; without either the frames are not compared.
record=
for ext in gif webp; do
  if "$BIN" --headless --run-for 0.1 --data-dir "$WORK/probe" --record "$WORK/probe.$ext" \
    >/dev/null 2>&1 && [ -s "$WORK/probe.$ext" ]; then
    record=$ext
    break
  fi
done

start_xvfb 99 140 1024x768x24

window_id() {
  timeout 10 xdotool search --sync --onlyvisible --name '^Zentrova$' | head -1
}
finish() {
  local name=$1 status=0
  for _ in $(seq 1 200); do kill -0 "$PID" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$PID" 2>/dev/null && fail "$name: still running"
  wait "$PID" || status=$?
  PID=
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
}

# session NAME END: a window session in $WORK/NAME ended by Esc (END=esc) or SIGTERM (END=term).
session() {
  local name=$1 end=$2 dir=$WORK/$1
  mkdir -p "$dir/start"
  cp -a "$dir/start" "$dir/window-data"
  cp -a "$dir/start" "$dir/replay-data"
  local rec=()
  [ -n "$record" ] && rec=(--record "$dir/window.$record")
  "$BIN" --window --journal "$dir/session.txt" --data-dir "$dir/window-data" "${rec[@]}" \
    >"$WORK/$name-window.out" 2>"$WORK/$name-window.err" &
  PID=$!
  local wid
  wid=$(window_id) || fail "$name: no window"
  [ -n "$wid" ] || fail "$name: no window"
  xdotool windowfocus --sync "$wid"
  sleep 1
  for key in d alt+x alt+p 1 g space space; do
    xdotool key "$key"
    sleep 0.4
  done
  if [ "$end" = esc ]; then xdotool key Escape; else kill -TERM "$PID"; fi
  finish "$name: window"
  [ -s "$dir/session.txt" ] || fail "$name: no journal"
  grep -q "normal shutdown" "$WORK/$name-window.out" || fail "$name: no farewell line"

  rec=()
  [ -n "$record" ] && rec=(--record "$dir/replay.$record")
  "$BIN" --headless --replay "$dir/session.txt" --data-dir "$dir/replay-data" "${rec[@]}" \
    --journal "$dir/again.txt" >"$WORK/$name-replay.out" 2>"$WORK/$name-replay.err" ||
    fail "$name: the replay failed"
  [ -s "$WORK/$name-replay.err" ] && fail "$name: the replay said: $(cat "$WORK/$name-replay.err")"

  local keys want=7
  [ "$end" = esc ] && want=8
  keys=$(grep -c '^key ' "$dir/session.txt") || true
  [ "$keys" -ge "$want" ] || fail "$name: the journal has $keys keys, not the $want typed"
  if [ "$end" = esc ]; then
    grep -q '^end ' "$dir/session.txt" && fail "$name: an end line for a run ended by Esc"
  else
    grep -q '^end ' "$dir/session.txt" || fail "$name: no end line for a run ended by SIGTERM"
  fi
  cmp -s "$dir/session.txt" "$dir/again.txt" || fail "$name: the replay's journal differs"
  [ -s "$dir/window-data/zentrova.uco" ] || fail "$name: the window saved no configuration"
  diff -r "$dir/window-data" "$dir/replay-data" >"$WORK/$name-data.diff" ||
    fail "$name: the data folders differ: $(cat "$WORK/$name-data.diff")"
  local frames=""
  if [ -n "$record" ]; then
    local a=$dir/window.$record b=$dir/replay.$record
    diff=$(compare -metric AE "$a[-1]" "$b[-1]" null: 2>&1) || true
    [ "$diff" = "0" ] || fail "$name: the last frames differ: $diff pixels"
    cmp -s "$a" "$b" || fail "$name: the recordings differ"
    frames=", the same recording ($(identify "$a" | wc -l) pictures, the last one 0 pixels off)"
  fi
  pass "$name: $keys keys typed into the window$([ "$end" = term ] && echo ", ended by SIGTERM"); its headless replay gives the same configuration file and journal$frames"
}

session esc esc
session term term

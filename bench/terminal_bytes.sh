#!/usr/bin/env bash
# Bytes a second the terminal host writes inside tmux while the default scene runs in mode 13h:
# for each pane size and --terminal-fps, what the program sent to its pane (tmux pipe-pane)
# between seconds FROM and TO of the run, and its frames a second (--stats, the whole run).
# Usage: bench/terminal_bytes.sh BUILD_DIR [from [to]]     (a Release build; needs tmux, script)
set -euo pipefail
BUILD=$(realpath "${1:?build directory}")
FROM=${2:-3}
TO=${3:-13}
BIN="$BUILD/zentrova"
WORK=$(mktemp -d)
SOCKET="zentrova-bytes-$$"
cleanup() {
  tmux -L "$SOCKET" kill-server 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
printf 'set -sg escape-time 0\nset -g status off\n' >"$WORK/tmux.conf"
tm() { tmux -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }
size_of() { stat -c %s "$1" 2>/dev/null || echo 0; }
# Sleeps until SECONDS after the run's start.
at() { sleep "$(awk -v s="$start" -v t="$1" -v n="$(date +%s.%N)" 'BEGIN { d = s + t - n; print (d > 0 ? d : 0) }')"; }

echo "| pane | --terminal-fps | KiB/s (seconds $FROM to $TO) | frames/s |"
echo "|---|---|---|---|"
for size in 80x24 200x60; do
  columns=${size%x*}
  rows=${size#*x}
  for fps in 60 30; do
    rm -rf "$WORK/data" "$WORK/out" "$WORK/bytes" "$WORK/stats"
    start=$(date +%s.%N)
    tm new-session -d -s t -x "$columns" -y "$rows" "cd $WORK && $BIN --terminal --seed 7 \
      --data-dir $WORK/data --terminal-fps $fps --run-for $((TO + 1)) --stats 2>$WORK/stats; \
      echo done >$WORK/out; sleep 1000"
    # The attached client must not resize the pane to its own pty (tmux 3.3a's server ends when
    # its configuration sets this before a session).
    tm set -g window-size manual
    tm pipe-pane -t t -o "cat >$WORK/bytes"
    # A client on a pty that nobody reads but script(1): tmux draws for it as for a terminal.
    (sleep $((TO + 10)) | script -qfc "tmux -L $SOCKET attach -t t" /dev/null >/dev/null 2>&1 &)
    at "$FROM"
    first=$(size_of "$WORK/bytes")
    at "$TO"
    last=$(size_of "$WORK/bytes")
    for _ in $(seq 1 100); do [ -s "$WORK/out" ] && break; sleep 0.1; done
    tm kill-server 2>/dev/null || true
    frames=$(sed -n 's|.*, \([0-9.]*\) frames/s.*|\1|p' "$WORK/stats")
    echo "| $size | $fps | $(awk -v a="$first" -v b="$last" -v s=$((TO - FROM)) \
      'BEGIN{printf "%.0f", (b-a)/1024/s}') | $frames |"
  done
done

#!/usr/bin/env bash
# CPU cost of the terminal host inside tmux. For each pane size: user+system seconds of the
# program over a run (/usr/bin/time) with the animation running in mode G, in mode D and paused
# by Space, its frames and steps per second (--stats), and the CPU the tmux server spent on it
# meanwhile (a client attached through a pty, as a user's terminal would be).
# Usage: bench/terminal_cpu.sh BUILD_DIR [seconds]     (a Release build; needs tmux and time)
set -euo pipefail
BUILD=$(realpath "${1:?build directory}")
SECONDS_RUN=${2:-20}
BIN="$BUILD/zentrova"
WORK=$(mktemp -d)
SOCKET="zentrova-cpu-$$"
cleanup() {
  tmux -L "$SOCKET" kill-server 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
printf 'set -sg escape-time 0\nset -g status off\n' >"$WORK/tmux.conf"
tm() { tmux -L "$SOCKET" -f "$WORK/tmux.conf" "$@"; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)

echo "| pane | what | program CPU s in ${SECONDS_RUN} s | % of a core | frames/s | steps/s | tmux server % of a core |"
echo "|---|---|---|---|---|---|---|"
for size in 80x50 200x60; do
  columns=${size%x*}
  rows=${size#*x}
  for what in G D paused; do
    case $what in
      G) keys="" ;;
      D) keys="d" ;;
      paused) keys="+1 space" ;;
    esac
    rm -rf "$WORK/data" "$WORK/out"
    tm new-session -d -s t -x "$columns" -y "$rows" "sleep 1000"
    # The attached client must not resize the pane to its own pty.
    tm set -g window-size manual
    # A client on a pty that nobody reads but script(1): tmux draws for it as for a terminal.
    (sleep $((SECONDS_RUN + 10)) | script -qfc "tmux -L $SOCKET attach -t t" /dev/null \
      >/dev/null 2>&1 &)
    server=$(tm display -p '#{pid}')
    sleep 0.5
    before=$(ticks "$server")
    tm respawn-pane -k -t t "cd $WORK && COLORTERM=truecolor /usr/bin/time -f '%U %S' -o $WORK/time \
      $BIN --terminal --seed 7 --data-dir $WORK/data --run-for $SECONDS_RUN --stats \
      --keys '$keys' 2>$WORK/stats; echo done >$WORK/out; sleep 1000"
    for _ in $(seq 1 $((SECONDS_RUN * 20 + 200))); do [ -s "$WORK/out" ] && break; sleep 0.05; done
    after=$(ticks "$server")
    tm kill-server 2>/dev/null || true
    cpu=$(awk '{printf "%.2f", $1 + $2}' "$WORK/time")
    frames=$(sed -n 's|.*, \([0-9.]*\) frames/s.*|\1|p' "$WORK/stats")
    steps=$(sed -n 's|.*, \([0-9.]*\) steps/s.*|\1|p' "$WORK/stats")
    echo "| $size | $what | $cpu | $(awk -v c="$cpu" -v s="$SECONDS_RUN" 'BEGIN{printf "%.1f", 100*c/s}') |" \
      "$frames | $steps | $(awk -v a="$before" -v b="$after" -v hz="$hz" -v s="$SECONDS_RUN" \
      'BEGIN{printf "%.1f", 100*(b-a)/hz/s}') |"
  done
done

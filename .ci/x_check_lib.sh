# What the checks under Xvfb share; sourced after `set -euo pipefail`. Before sourcing, set
# CHECK_NAME (for the messages) and CHECK_PIDS (the names of the variables that hold the
# processes to end on the way out). Gives WORK (a scratch folder, removed at the end), fail,
# pass, and start_xvfb FIRST LAST SIZE: a private X server on the first free display number in
# FIRST..LAST (X_CHECK_DISPLAY=N: on N alone, for a machine whose users each have their own), in
# XVFB_PID, with DISPLAY exported; wait_file FILE; expected SNAP WIDTH HEIGHT OUT (needs PNGTOOL,
# .ci/png_tool.c built).
WORK=$(mktemp -d)
XVFB_PID=
cleanup() {
  local name
  for name in $CHECK_PIDS XVFB_PID; do
    [ -n "${!name:-}" ] && kill "${!name}" 2>/dev/null || true
  done
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "$CHECK_NAME FAILED: $*" >&2
  for f in "$WORK"/*.out "$WORK"/*.err; do [ -s "$f" ] && { echo "--- $f"; cat "$f"; } >&2; done
  exit 1
}
pass() { echo "$CHECK_NAME: $*"; }
start_xvfb() {
  local n
  for n in $(seq "${X_CHECK_DISPLAY:-$1}" "${X_CHECK_DISPLAY:-$2}"); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  # Every number taken: a server that answered would be another's.
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && fail "no free X display number"
  Xvfb ":$n" -screen 0 "$3" -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n" SDL_AUDIODRIVER=dummy
  for _ in $(seq 1 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
  xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start"
}
wait_file() {
  for _ in $(seq 1 400); do [ -s "$1" ] && return 0; sleep 0.05; done
  fail "$1 never appeared"
}
# The frame SNAP shown in an output of WIDTH x HEIGHT as the program maps it: the screen the
# largest 4:3 rectangle in the border colour, the picture 15/16 of it, each output pixel the
# source pixel under its centre, black beside.
expected() {  # SNAP WIDTH HEIGHT OUT
  local w=$2 h=$3 sw sh
  if [ $((w * 3)) -gt $((h * 4)) ]; then sw=$((h * 4 / 3)) sh=$h; else sw=$w sh=$((w * 3 / 4)); fi
  local sx=$(((w - sw) / 2)) sy=$(((h - sh) / 2)) pw=$((sw * 15 / 16)) ph=$((sh * 15 / 16))
  local px=$(((w - pw) / 2)) py=$(((h - ph) / 2))
  convert "$1" -depth 8 rgb:- | "$PNGTOOL" sample 320 200 "$pw" "$ph" >"$WORK/sampled.rgb"
  convert -size "${w}x${h}" xc:black +antialias -fill "#$("$PNGTOOL" palette "$1" 0)" \
    -draw "rectangle $sx,$sy $((sx + sw - 1)),$((sy + sh - 1))" \
    \( -size "${pw}x${ph}" -depth 8 "rgb:$WORK/sampled.rgb" \) -geometry "+$px+$py" -composite \
    -type TrueColor "$4"
}

# Sourced by the benchmarks that run an X server of their own.
# start_xvfb SIZE [FIRST]: a fresh Xvfb with a screen of SIZE (WxHxDEPTH) on the first free
# display number from FIRST (else X_FROM, else 99) to 40 past it, or on X_CHECK_DISPLAY alone
# where that is set; the one it started before is ended first. Leaves its process in XVFB_PID
# and DISPLAY exported, once the server answers.
XVFB_PID=${XVFB_PID:-}
start_xvfb() {
  [ -n "$XVFB_PID" ] && { kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null || true; }
  local first=${X_CHECK_DISPLAY:-${2:-${X_FROM:-99}}} n
  for n in $(seq "$first" "${X_CHECK_DISPLAY:-$((first + 40))}") none; do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  [ "$n" != none ] || { echo "$(basename "$0"): no free X display number" >&2; exit 2; }
  Xvfb ":$n" -screen 0 "$1" -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 100); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.05; done
}

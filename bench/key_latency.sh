#!/usr/bin/env bash
# Key latency of the window under Xvfb: D and G typed alternately through xdotool, at random
# moments against the refresh, while the animation runs; for each key the time from its arrival
# to the end of the first present whose picture shows the mode it asks for (D text, G graphics).
# Arrival: the moment the X server hands the key to the window's clients, seen by a second
# client that asks for the window's key presses too (bench/key_probe.cpp). The present: noted
# inside the unchanged program by a preload (bench/key_latency_shim.cpp) when SDL's call that
# sends the picture to the X server (and waits for it) returns, the mode told from the surface's
# pixels; the same preload notes when SDL hands the key to the program. All on the steady clock.
# Prints each key's figures to $WORK/keys (with KEEP=1 the folder stays), then the median and the
# worst over the keys against one refresh plus 2 ms.
# Usage: bench/key_latency.sh BUILD_DIR [keys]   (a Release build with bench/; xvfb, xdotool)
#   keys default to 50. SEED (4). ALL=1 also checks the mode classification on every present.
#   X_FROM=N: the X servers take the first free display number from N on (99).
set -euo pipefail
BUILD=$(realpath "${1:?build directory}")
KEYS=${2:-50}
SEED=${SEED:-4}
BIN="$BUILD/zentrova"
PROBE="$BUILD/bench/key_probe"
SHIM="$BUILD/bench/libkey_latency_shim.so"
for f in "$BIN" "$PROBE" "$SHIM"; do
  [ -e "$f" ] || { echo "key_latency: no $f (a build with bench/ and X11)" >&2; exit 2; }
done
WORK=$(mktemp -d)
XVFB_PID=
PROGRAM_PID=
PROBE_PID=
cleanup() {
  for pid in $PROBE_PID $PROGRAM_PID $XVFB_PID; do kill "$pid" 2>/dev/null || true; done
  if [ "${KEEP:-0}" = 1 ]; then echo "kept $WORK" >&2; else rm -rf "$WORK"; fi
}
trap cleanup EXIT
export SDL_AUDIODRIVER=dummy

. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
# The default window on this screen is 1280x960: cells 15 pixels wide, the mode plain to see.
start_xvfb 1920x1440x24

SECONDS=0
KEY_LATENCY_LOG="$WORK/notes" KEY_LATENCY_ALL=${ALL:-} LD_PRELOAD="$SHIM" \
  "$BIN" --window --present surface --seed "$SEED" --data-dir "$WORK/d" --stats \
  >/dev/null 2>"$WORK/stats" &
PROGRAM_PID=$!
wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^Zentrova$' | head -1)
xdotool windowfocus --sync "$wid"
"$PROBE" "$wid" >"$WORK/presses" &
PROBE_PID=$!
for _ in $(seq 1 100); do grep -q ready "$WORK/presses" 2>/dev/null && break; sleep 0.02; done
# Every key before the intro screen, which comes by itself 15 s after the start and takes the keys
# typed while it shows (it opens the help pages): a key's answer there is the screen's, not the
# host's.
sleep 1.5
typed=0
for i in $(seq 1 "$KEYS"); do
  [ $SECONDS -lt 14 ] || break
  if [ $((i % 2)) = 1 ]; then xdotool key d; else xdotool key g; fi
  typed=$i
  sleep "$(printf '0.%03d' $((120 + RANDOM % 130)))"
done
KEYS=$typed
kill "$PROGRAM_PID"
wait "$PROGRAM_PID" || true
PROGRAM_PID=
kill "$PROBE_PID"
PROBE_PID=

# One line a key: number, key, arrival, SDL's hand-over after it and the present after it, in
# microseconds on the steady clock (the present 0 when its mode never showed before the next key).
awk '
  FILENAME ~ /presses$/ && $1 == "press" { arrival[++presses] = $3; next }
  $1 == "refresh" { print "refresh", $2; next }
  $1 == "key" { handed[++keys] = $3; sym[keys] = $2; next }
  $1 == "shown" { shownAt[++shown] = $3; next }
  $1 == "seen" { print "seen", $2, $3; next }
  END {
    s = 1
    for (k = 1; k <= keys; ++k) {
      while (s <= shown && shownAt[s] < handed[k]) ++s
      at = (s <= shown && (k == keys || shownAt[s] < handed[k + 1])) ? shownAt[s] : 0
      print "key", k, sym[k], arrival[k], handed[k], at
    }
    if (presses != keys) print "mismatch", presses, keys
  }' "$WORK/presses" "$WORK/notes" >"$WORK/keys"

if grep -q '^mismatch' "$WORK/keys"; then
  echo "key_latency: the probe saw $(awk '/^mismatch/ {print $2}' "$WORK/keys") presses, the" \
    "program was handed $(awk '/^mismatch/ {print $3}' "$WORK/keys") D or G keys" >&2
  exit 1
fi
hz=$(awk '$1 == "refresh" {print $2}' "$WORK/keys")
[ "${hz:-0}" -gt 0 ] || hz=60
if [ "${ALL:-0}" = 1 ]; then
  echo "classification of every present, in order: $(awk '$1 == "seen" {printf "%s ", $2}' \
    "$WORK/keys")"
fi
awk -v hz="$hz" -v keys="$KEYS" '
  $1 == "key" {
    ++n
    if ($6 == 0) { ++missed; next }
    latency[++got] = ($6 - $4) / 1000
    handover[got] = ($5 - $4) / 1000
  }
  function sort(a, count,   i, j, t) {
    for (i = 2; i <= count; ++i)
      for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
  }
  END {
    bound = 1000 / hz + 2
    for (i = 1; i <= got; ++i) if (latency[i] <= bound) ++within
    sort(latency, got)
    sort(handover, got)
    printf "%d keys typed, %d handed to the program, %d shown (%d never shown before the next key)\n",
      keys, n, got, missed
    printf "arrival to SDL handing it to the program: median %.2f ms, worst %.2f ms\n",
      handover[int((got + 1) / 2)], handover[got]
    printf "arrival to the first present in the new mode: median %.2f ms, worst %.2f ms; " \
      "bound one refresh (%d Hz) + 2 ms = %.2f ms: %d of %d within\n",
      latency[int((got + 1) / 2)], latency[got], hz, bound, within, got
  }' "$WORK/keys"

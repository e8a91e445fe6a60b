#!/usr/bin/env bash
# Cost of a recording: for 10 s of the default scene in mode 13h and in 80x25 text (D), a GIF at
# 50 and at 35 pictures a second and a lossless WebP of every frame. Each row: the fastest of
# RUNS whole-process runs (wall clock), the run without a recording, the encode time per tick
# (the difference over the ticks), pictures written, file size, and the speed against real time.
# Usage: bench/recording.sh BUILD_DIR [RUNS]     (a Release build with giflib and libwebp)
set -euo pipefail
BUILD=$(realpath "${1:?build directory}")
RUNS=${2:-5}
BIN="$BUILD/zentrova"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
SCENE_SECONDS=10

fastest() {  # command...: prints the fastest wall-clock seconds of RUNS runs
  local best=
  for _ in $(seq "$RUNS"); do
    rm -rf data
    local start end t
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

printf "%-5s %-10s %8s %8s %12s %8s %10s %9s\n" mode format "run s" "plain s" "ms/tick" \
  pictures bytes "x real"
for mode in 13h D; do
  system=()
  [ "$mode" = D ] && system=(vsD)
  base=(--headless --seed 7 --run-for "$SCENE_SECONDS" --data-dir data "${system[@]}")
  plain=$(fastest "$BIN" "${base[@]}")
  for format in gif50 gif35 webp; do
    case $format in
      gif50) file=a.gif; extra=(); ticks=$((SCENE_SECONDS * 50)) ;;
      gif35) file=a.gif; extra=(--record-fps 35); ticks=$((SCENE_SECONDS * 35)) ;;
      webp) file=a.webp; extra=(); ticks=$((SCENE_SECONDS * 70)) ;;
    esac
    t=$(fastest "$BIN" "${base[@]}" --record "$file" "${extra[@]}")
    pictures=$(identify "$file" | wc -l)
    printf "%-5s %-10s %8.3f %8.3f %12.3f %8d %10d %9.1f\n" "$mode" "$format" "$t" "$plain" \
      "$(echo "($t - $plain) * 1000 / $ticks" | bc -l)" "$pictures" "$(stat -c %s "$file")" \
      "$(echo "$SCENE_SECONDS / $t" | bc -l)"
  done
done

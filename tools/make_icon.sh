#!/usr/bin/env bash
# Makes the desktop icons from the program's own first scene: the 320x200 screen padded to a
# square in its background colour, then scaled. Run from the source folder after a build.
set -euo pipefail
bin=${1:-build/release/zentrova}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bin" --headless --seed 1 --data-dir "$tmp" --keys "+3 snap:$tmp/scene.png esc" >/dev/null
background=$(convert "$tmp/scene.png" -format '%[pixel:p{0,0}]' info:)
for size in 48 256; do
  convert "$tmp/scene.png" -background "$background" -gravity center -extent 320x320 \
    -filter box -resize "${size}x${size}" -strip "PNG32:data/icons/zentrova-$size.png"
done

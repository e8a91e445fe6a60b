#!/usr/bin/env bash
# The terminal front-end in real terminals under Xvfb: xterm, rxvt-unicode, st and mlterm, each
# started with its own TERM and no COLORTERM, show mode 13h in exact 24-bit colours at 4:3 (within
# 2 %), sampled at the centre of each half cell of an X screenshot against the program's own
# frame; Esc leaves the terminal's modes (stty -a) as they were. A terminal not installed is left
# out; none installed: skipped.
# Usage: .ci/terminals_check.sh path/to/zentrova
set -euo pipefail
BIN=$(realpath "${1:?zentrova binary}")
CHECK_NAME="terminals check"
CHECK_PIDS="TERMINAL_PIDS"
TERMINAL_PIDS=
# shellcheck source=x_check_lib.sh
source "$(dirname "$0")/x_check_lib.sh"

COLUMNS_RUN=100
ROWS_RUN=40
# name, program, how it is given the geometry, the title, the command; placed apart on the screen.
terminals=(
  "xterm|xterm|-geometry ${COLUMNS_RUN}x${ROWS_RUN}+0+0|-T|-e"
  "rxvt-unicode|urxvt|+sb -geometry ${COLUMNS_RUN}x${ROWS_RUN}+700+0|-title|-e"
  "st|stterm|-g ${COLUMNS_RUN}x${ROWS_RUN}+0+600|-t|-e"
  "mlterm|mlterm|-g ${COLUMNS_RUN}x${ROWS_RUN}+800+600|--title|-e"
)
present=()
for t in "${terminals[@]}"; do
  IFS='|' read -r _ program _ _ _ <<<"$t"
  command -v "$program" >/dev/null && present+=("$t")
done
if [ ${#present[@]} -eq 0 ]; then
  echo "$CHECK_NAME: skipped (none of xterm, urxvt, stterm, mlterm installed)"
  exit 0
fi
command -v cc >/dev/null || fail "no C compiler for the size helper"
start_xvfb 40 99 1900x1450x24

# The text area's size as the program reads it (TIOCGWINSZ).
cat >"$WORK/winsize.c" <<'C'
#include <stdio.h>
#include <sys/ioctl.h>
int main(void) {
  struct winsize w;
  if (ioctl(0, TIOCGWINSZ, &w) != 0) return 1;
  printf("%d %d %d %d\n", w.ws_col, w.ws_row, w.ws_xpixel, w.ws_ypixel);
  return 0;
}
C
cc -o "$WORK/winsize" "$WORK/winsize.c" || fail "cannot build the size helper"

# In each terminal: its size, the modes before and after, the run (paused in mode 13h while the
# screenshot is taken, then Esc), its status.
cat >"$WORK/inside.sh" <<SH
#!/usr/bin/env bash
cd "$WORK/\$1"
"$WORK/winsize" >size
stty -a >before
"$BIN" --terminal --seed 7 --data-dir data --keys "+1 space snap:frame.png +6 x esc" 2>err.out
echo \$? >status
stty -a >after
SH
chmod +x "$WORK/inside.sh"

for t in "${present[@]}"; do
  IFS='|' read -r name program geometry titleFlag commandFlag <<<"$t"
  mkdir -p "$WORK/$name"
  # shellcheck disable=SC2086
  env -u COLORTERM "$program" $geometry "$titleFlag" "zt-$name" "$commandFlag" \
    "$WORK/inside.sh" "$name" >"$WORK/$name.out" 2>&1 &
  TERMINAL_PIDS="$TERMINAL_PIDS $!"
done

# The pixels of an image as "x y #RRGGBB" lines.
pixels() {
  convert "$1" -depth 8 txt:- | sed -n 's/^\([0-9]*\),\([0-9]*\):.*\(#[0-9A-F]\{6\}\).*/\1 \2 \3/p'
}

# Every screenshot first, while every run is paused: the comparisons take a while.
for t in "${present[@]}"; do
  IFS='|' read -r name _ _ _ _ <<<"$t"
  dir="$WORK/$name"
  for _ in $(seq 1 100); do [ -s "$dir/frame.png" ] && break; sleep 0.05; done
  [ -s "$dir/frame.png" ] || fail "$name: the program took no snapshot"
  # The frame shown, drawn by then.
  sleep 0.5
  # A search can fail on a window that goes while it looks: again.
  window=
  for _ in $(seq 1 20); do
    window=$(xdotool search --name "^zt-$name\$" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "$name: no window"
  import -window "$window" "$dir/shot.png" || fail "$name: no screenshot"
done

for t in "${present[@]}"; do
  IFS='|' read -r name _ _ _ _ <<<"$t"
  dir="$WORK/$name"
  read -r windowWidth windowHeight < <(identify -format '%w %h\n' "$dir/shot.png")
  read -r columns rows pixelWidth pixelHeight <"$dir/size"
  [ "$columns" = "$COLUMNS_RUN" ] && [ "$rows" = "$ROWS_RUN" ] ||
    fail "$name: the terminal is ${columns}x${rows}"
  result=$( { pixels "$dir/frame.png" | sed 's/^/F /'; pixels "$dir/shot.png" | sed 's/^/S /'; } |
    awk -v cols="$columns" -v rows="$rows" -v pw="$pixelWidth" -v ph="$pixelHeight" \
        -v ww="$windowWidth" -v wh="$windowHeight" '
      function round(v) { return int(v + 0.5) }
      $1 == "F" { frame[$2, $3] = $4; next }
      { shot[$2, $3] = $4 }
      END {
        # The cell in pixels, from the window (padding and scroll bars are less than a cell).
        cw = int(ww / cols); ch = int(wh / rows)
        # Where the program puts the picture: from the pixels it was given.
        aspect = pw > 0 && ph > 0 ? (ph / rows) / (pw / cols) : 2
        if (aspect < 0.5 || aspect > 5) aspect = 2
        h = rows; w = round(4 * h * aspect / 3)
        if (w > cols) { w = cols; h = round(3 * w / (4 * aspect)); if (h < 1) h = 1; if (h > rows) h = rows }
        c0 = int((cols - w) / 2); r0 = int((rows - h) / 2)
        # The text area in the window: the offset where the half cells match best.
        best = -1
        for (ox = 0; ox <= ww - cols * cw; ++ox) for (oy = 0; oy <= wh - rows * ch; ++oy) {
          n = 0
          for (r = 0; r < h; r += 3) for (c = 0; c < w; c += 3) n += matches(ox, oy, c, r)
          if (n > best) { best = n; bx = ox; by = oy }
        }
        total = 0; good = 0; first = ""
        for (r = 0; r < h; ++r) for (c = 0; c < w; ++c) {
          total += 2
          m = matches(bx, by, c, r)
          good += m
          if (m < 2 && first == "") first = sprintf("cell %d,%d shows %s/%s, meant %s/%s", c0 + c, r0 + r, top, bottom, topMeant, bottomMeant)
        }
        ratio = (w * cw) / (h * ch)
        printf "%d %d %.4f %dx%d cells of %dx%d at %d,%d; %s\n", good, total, ratio, w, h, cw, ch, c0, r0, first
      }
      function matches(ox, oy, c, r,   x, y, fx) {
        x = ox + (c0 + c) * cw + int(cw / 2)
        y = oy + (r0 + r) * ch
        fx = int(c * 320 / w)
        top = shot[x, y + int(ch / 4)]; bottom = shot[x, y + int(3 * ch / 4)]
        topMeant = frame[fx, int(2 * r * 200 / (2 * h))]
        bottomMeant = frame[fx, int((2 * r + 1) * 200 / (2 * h))]
        return (top == topMeant) + (bottom == bottomMeant)
      }') || fail "$name: cannot compare"
  read -r good total ratio rest <<<"$result"
  [ "$good" = "$total" ] || fail "$name: $good of $total half cells exact: $rest"
  awk -v r="$ratio" 'BEGIN { exit !(r > 4 / 3 * 0.98 && r < 4 / 3 * 1.02) }' ||
    fail "$name: the picture is $ratio:1, not 4:3: $rest"
  pass "$name: $total half cells exact, $ratio:1 ($rest)"
done

for t in "${present[@]}"; do
  IFS='|' read -r name _ _ _ _ <<<"$t"
  dir="$WORK/$name"
  for _ in $(seq 1 200); do [ -s "$dir/after" ] && break; sleep 0.05; done
  [ -s "$dir/after" ] || fail "$name: the run did not end"
  [ "$(cat "$dir/status")" = 0 ] || fail "$name: status $(cat "$dir/status")"
  cmp -s "$dir/before" "$dir/after" || fail "$name: stty -a differs after Esc"
done
pass "${#present[@]} terminals: exact colours at 4:3, Esc left the modes as they were"

#!/usr/bin/env bash
# The terminal front-end in real terminals under Xvfb. X screenshots are compared with the
# program's own frames, cell by cell in exact 24-bit colours:
# - xterm, rxvt-unicode, st and mlterm, each started with its own TERM and no COLORTERM: mode 13h
#   (sampled at the centre of each half cell) at 4:3 within 2 %, then 80x25 after D (the colours
#   of every cell); Esc leaves the terminal's modes (stty -a) as they were;
# - tmux inside an xterm of default resources: Alt+X typed through xdotool recolours the picture,
#   Alt+P 1 then turns snow on (the background takes the snow's colour);
# - an 80x24 xterm: 80x25 after D shows 23 rows and the note in the last, F1's page the rows up
#   to its prompt, and once the window is enlarged to 80x25 the whole page.
# A terminal not installed is left out; none installed: skipped.
# Usage: .ci/terminals_check.sh path/to/zentrova
set -euo pipefail
BIN=$(realpath "${1:?zentrova binary}")
CHECK_NAME="terminals check"
CHECK_PIDS="TERMINAL_PIDS"
TERMINAL_PIDS=
# shellcheck source=x_check_lib.sh
source "$(dirname "$0")/x_check_lib.sh"
TMUX_SOCKET="zentrova-check-$$"
# tmux's server outlives its client's xterm: ended with the rest.
trap 'tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null || true; cleanup' EXIT

COLUMNS_RUN=100
ROWS_RUN=40
# name, program, how it is given the geometry, the title, the command; placed apart on the screen
# (a screenshot of a window shows what covers it).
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
command -v cc >/dev/null || fail "no C compiler for the helpers"
start_xvfb 40 99 2400x1450x24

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
cc -O2 -o "$WORK/pngtool" "$(dirname "$0")/png_tool.c" || fail "cannot build the PNG helper"

# In each terminal: its size, the modes before and after, the run (paused in mode 13h and in
# 80x25 while the screenshots are taken, then Esc), its status.
cat >"$WORK/inside.sh" <<SH
#!/usr/bin/env bash
cd "$WORK/\$1"
"$WORK/winsize" >size
stty -a >before
"$BIN" --terminal --seed 7 --data-dir data \
  --keys "+1 space snap:frame.png +8 x d +1 space snap:text.png +8 x esc" 2>err.out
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

# tmux in xterm, as a user's UTF-8 session starts it. Alt+X and Alt+P come from xdotool between
# the snapshots; the squares are frozen (Alt+V A) so that the picture holds still meanwhile.
# xterm's own resources stay as they are: it sends Alt as the eighth bit.
# The intro screen comes by itself 15 s after the start: the run has ended by then.
TMUX_XTERM=
if command -v xterm >/dev/null && command -v tmux >/dev/null; then
  TMUX_XTERM=1
  mkdir -p "$WORK/tmux"
  # RGB: tmux passes 24-bit colours on to xterm as they are.
  printf '%s\n' 'set -sg escape-time 10' 'set -g status off' \
    "set -as terminal-features ',xterm*:RGB'" >"$WORK/tmux/tmux.conf"
  cat >"$WORK/tmux/inside.sh" <<SH
#!/usr/bin/env bash
cd "$WORK/tmux"
"$WORK/winsize" >size
"$BIN" --terminal --seed 7 --data-dir data \
  --keys "+1 alt+v a +0.5 snap:a.png +5 snap:b.png +5 snap:c.png +1.5 esc" 2>err.out
echo \$? >status
SH
  chmod +x "$WORK/tmux/inside.sh"
  env -u COLORTERM -u TMUX LC_ALL=C.UTF-8 xterm -geometry 80x30+1850+0 -T zt-tmux \
    -e tmux -L "$TMUX_SOCKET" -f "$WORK/tmux/tmux.conf" new-session "$WORK/tmux/inside.sh" \
    >"$WORK/tmux.out" 2>&1 &
  TERMINAL_PIDS="$TERMINAL_PIDS $!"
fi

# A default-sized xterm: 80x24. The run pauses after D, then waits in F1's first page until the
# check closes the window.
SMALL_XTERM=
if command -v xterm >/dev/null; then
  SMALL_XTERM=1
  mkdir -p "$WORK/small"
  cat >"$WORK/small/inside.sh" <<SH
#!/usr/bin/env bash
cd "$WORK/small"
"$WORK/winsize" >size
"$BIN" --terminal --seed 7 --data-dir data \
  --keys "+1 d +1 space snap:d.png +8 x f1 +1 snap:help.png snap:help.txt +60 enter" 2>err.out
SH
  chmod +x "$WORK/small/inside.sh"
  env -u COLORTERM xterm -geometry 80x24+1850+500 -T zt-small -e "$WORK/small/inside.sh" \
    >"$WORK/small.out" 2>&1 &
  TERMINAL_PIDS="$TERMINAL_PIDS $!"
fi

# The pixels of an image as "x y #RRGGBB" lines.
pixels() {
  convert "$1" -depth 8 txt:- | sed -n 's/^\([0-9]*\),\([0-9]*\):.*\(#[0-9A-F]\{6\}\).*/\1 \2 \3/p'
}

wait_for() {  # FILE SECONDS
  local i
  for i in $(seq 1 $((20 * $2))); do [ -s "$1" ] && return 0; sleep 0.05; done
  return 1
}

window_of() {  # TITLE; a search can fail on a window that goes while it looks: again.
  local i window
  for i in $(seq 1 50); do
    window=$(xdotool search --name "^$1\$" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && { echo "$window"; return 0; }
    sleep 0.1
  done
  return 1
}

# A screenshot of WINDOW once the terminal has drawn all it was sent: two in a row alike.
steady_shot() {  # WINDOW FILE
  local previous='' now i
  for i in $(seq 1 40); do
    import -window "$1" "$2.tmp.png" 2>/dev/null || { sleep 0.1; continue; }
    now=$(convert "$2.tmp.png" rgb:- | md5sum)
    if [ "$now" = "$previous" ]; then
      mv "$2.tmp.png" "$2"
      return 0
    fi
    previous=$now
    sleep 0.15
  done
  return 1
}

# The four terminals each take their screenshots on their own: a paused frame lasts 8 s.
shoot_paused() {  # NAME
  local dir="$WORK/$1" window
  window=$(window_of "zt-$1") || { echo "no window" >"$dir/shots.err"; return; }
  wait_for "$dir/frame.png" 20 || { echo "no 13h snapshot" >"$dir/shots.err"; return; }
  steady_shot "$window" "$dir/shot.png" || { echo "no steady 13h screenshot" >"$dir/shots.err"; return; }
  wait_for "$dir/text.png" 20 || { echo "no 80x25 snapshot" >"$dir/shots.err"; return; }
  steady_shot "$window" "$dir/textshot.png" ||
    { echo "no steady 80x25 screenshot" >"$dir/shots.err"; return; }
  touch "$dir/shots.done"
}
shooters=()
for t in "${present[@]}"; do
  IFS='|' read -r name _ _ _ _ <<<"$t"
  shoot_paused "$name" &
  shooters+=($!)
done
# The others start once the comparisons they use are defined.

# Mode 13h: FRAME against SHOT for a terminal of SIZE (winsize's line). Prints the half cells
# exact, all of them, the picture's ratio and a summary.
compare_graphics() {  # FRAME SHOT SIZE
  local windowWidth windowHeight columns rows pixelWidth pixelHeight
  read -r windowWidth windowHeight < <(identify -format '%w %h\n' "$2")
  read -r columns rows pixelWidth pixelHeight <"$3"
  { pixels "$1" | sed 's/^/F /'; pixels "$2" | sed 's/^/S /'; } |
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
      }'
}

# A text mode: FRAME (the program's picture of 80x25, 8x16 pixels a cell) against SHOT for a
# terminal of SIZE, the text area where in the window it matches best.
# Each cell's set of colours must be the frame cell's: one for a blank, the background and the
# ink for a character. What fits is placed as the program places it (centred, the last row the
# note's where the terminal is too small); the rows shown may start lower (the cursor's row is
# kept among them): the first row that matches best. A note NOTE is black on grey.
# Prints the cells exact, all of them, the first frame row shown, the offset and a summary.
compare_text() {  # FRAME SHOT SIZE NOTE
  local windowWidth windowHeight frameWidth frameHeight columns rows
  read -r windowWidth windowHeight < <(identify -format '%w %h\n' "$2")
  read -r frameWidth frameHeight < <(identify -format '%w %h\n' "$1")
  read -r columns rows _ _ <"$3"
  { pixels "$1" | sed 's/^/F /'; pixels "$2" | sed 's/^/S /'; } |
    awk -v cols="$columns" -v rows="$rows" -v ww="$windowWidth" -v wh="$windowHeight" \
        -v fcols=$((frameWidth / 8)) -v frows=$((frameHeight / 16)) -v note="$4" '
      function add(sets, key, color,   have) {
        have = sets[key]
        if (have == "many" || index(have, color)) return
        sets[key] = have == "" ? color : (have < color ? have " " color : color " " have)
        if (split(sets[key], parts, " ") > 2) sets[key] = "many"
      }
      # Whether the pixel at x,y has a colour of the set.
      function within(x, y, set) { return (x, y) in shot && index(set, shot[x, y]) > 0 }
      BEGIN {
        cw = int(ww / cols); ch = int(wh / rows)
        cut = fcols > cols || frows > rows
        width = fcols < cols ? fcols : cols
        height = frows < rows - cut ? frows : rows - cut
        c0 = int((cols - width) / 2); r0 = int((rows - cut - height) / 2)
      }
      $1 == "F" { add(frame, int($2 / 8) SUBSEP int($3 / 16), $4); next }
      { shot[$2, $3] = $4 }
      END {
        # The offset: where the corners and the centres of every other cell have the colours of
        # their cell (a glyph seldom reaches a corner).
        best = -1
        for (ox = 0; ox <= ww - cols * cw; ++ox) for (oy = 0; oy <= wh - rows * ch; ++oy) {
          for (first = 0; first <= frows - height; ++first) {
            n = 0
            for (r = 0; r < height; r += 2) for (c = 0; c < width; c += 2) {
              set = frame[c, first + r]
              x = ox + (c0 + c) * cw; y = oy + (r0 + r) * ch
              n += within(x, y, set) + within(x + cw - 1, y, set) + within(x, y + ch - 1, set) \
                + within(x + cw - 1, y + ch - 1, set) + within(x + int(cw / 2), y + int(ch / 2), set)
            }
            if (n > best) { best = n; bx = ox; by = oy }
          }
        }
        # The colours of every cell there, then the first row shown: the one that matches best.
        for (r = 0; r < rows; ++r) for (c = 0; c < cols; ++c)
          for (y = by + r * ch; y < by + (r + 1) * ch; ++y) for (x = bx + c * cw; x < bx + (c + 1) * cw; ++x)
            add(cells, c SUBSEP r, shot[x, y])
        best = -1
        for (first = 0; first <= frows - height; ++first) {
          n = 0
          for (r = 0; r < height; ++r) for (c = 0; c < width; ++c)
            n += cells[c0 + c, r0 + r] == frame[c, first + r]
          if (n > best) { best = n; bf = first }
        }
        total = 0; good = 0; wrong = ""
        for (r = 0; r < height; ++r) for (c = 0; c < width; ++c) {
          ++total
          if (cells[c0 + c, r0 + r] == frame[c, bf + r]) ++good
          else if (wrong == "") wrong = sprintf("cell %d,%d shows %s, meant %s", c0 + c, r0 + r, cells[c0 + c, r0 + r], frame[c, bf + r])
        }
        if (cut) for (c = 0; c < cols; ++c) {
          ++total
          meant = c < length(note) && substr(note, c + 1, 1) != " " ? "#000000 #AAAAAA" : "#AAAAAA"
          if (cells[c, rows - 1] == meant) ++good
          else if (wrong == "") wrong = sprintf("note cell %d shows %s, meant %s", c, cells[c, rows - 1], meant)
        }
        printf "%d %d %d %d %d %dx%d cells of %dx%d at %d,%d from row %d%s; %s\n", good, total, bf, bx, by, width, height, cw, ch, c0, r0, bf, cut ? " and the note" : "", wrong
      }'
}

# tmux in xterm: each snapshot's screenshot, then the next keys.
shoot_tmux() {
  local dir="$WORK/tmux" window
  window=$(window_of zt-tmux) || { echo "no window" >"$dir/shots.err"; return; }
  wait_for "$dir/a.png" 20 || { echo "the program took no snapshot" >"$dir/shots.err"; return; }
  steady_shot "$window" "$dir/a.shot.png" || { echo "no steady screenshot" >"$dir/shots.err"; return; }
  xdotool windowfocus --sync "$window"
  xdotool key alt+x
  [ ! -e "$dir/b.png" ] ||
    { echo "Alt+X typed after the next snapshot (a slow machine?)" >"$dir/shots.err"; return; }
  wait_for "$dir/b.png" 20 || { echo "no snapshot after Alt+X" >"$dir/shots.err"; return; }
  steady_shot "$window" "$dir/b.shot.png" ||
    { echo "no steady screenshot after Alt+X" >"$dir/shots.err"; return; }
  xdotool windowfocus --sync "$window"
  xdotool key alt+p 1
  [ ! -e "$dir/c.png" ] ||
    { echo "Alt+P 1 typed after the next snapshot (a slow machine?)" >"$dir/shots.err"; return; }
  wait_for "$dir/c.png" 20 || { echo "no snapshot after Alt+P 1" >"$dir/shots.err"; return; }
  steady_shot "$window" "$dir/c.shot.png" ||
    { echo "no steady screenshot after Alt+P 1" >"$dir/shots.err"; return; }
  touch "$dir/shots.done"
}
[ -z "$TMUX_XTERM" ] || { shoot_tmux & shooters+=($!); }

# The 80x24 xterm: after D, in F1's page, and in the page once the window is 80x25. The program
# redraws a moment after the window grows: screenshots until one is the whole page.
shoot_small() {
  local dir="$WORK/small" window height result good total
  window=$(window_of zt-small) || { echo "no window" >"$dir/shots.err"; return; }
  wait_for "$dir/d.png" 20 || { echo "no snapshot after D" >"$dir/shots.err"; return; }
  steady_shot "$window" "$dir/d.shot.png" ||
    { echo "no steady screenshot after D" >"$dir/shots.err"; return; }
  wait_for "$dir/help.png" 20 || { echo "no snapshot of F1's page" >"$dir/shots.err"; return; }
  steady_shot "$window" "$dir/help.shot.png" ||
    { echo "no steady screenshot of F1's page" >"$dir/shots.err"; return; }
  height=$(identify -format '%h' "$dir/help.shot.png")
  xdotool windowsize --usehints "$window" 80 25
  echo "80 25 0 0" >"$dir/size25"
  for _ in $(seq 1 10); do
    steady_shot "$window" "$dir/help25.shot.png" || continue
    [ "$(identify -format '%h' "$dir/help25.shot.png")" -gt "$height" ] || { sleep 0.2; continue; }
    result=$(compare_text "$dir/help.png" "$dir/help25.shot.png" "$dir/size25" "")
    read -r good total _ <<<"$result"
    [ "$good" = "$total" ] && break
    sleep 0.3
  done
  touch "$dir/shots.done"
}
[ -z "$SMALL_XTERM" ] || { shoot_small & shooters+=($!); }

for pid in "${shooters[@]}"; do wait "$pid"; done

# The comparisons take seconds each: all at once, each into its own file.
comparers=()
for t in "${present[@]}"; do
  IFS='|' read -r name _ _ _ _ <<<"$t"
  dir="$WORK/$name"
  [ -e "$dir/shots.done" ] || continue
  compare_graphics "$dir/frame.png" "$dir/shot.png" "$dir/size" >"$dir/frame.result" &
  comparers+=($!)
  compare_text "$dir/text.png" "$dir/textshot.png" "$dir/size" "" >"$dir/text.result" &
  comparers+=($!)
done
if [ -e "$WORK/tmux/shots.done" ]; then
  for snap in a b c; do
    compare_graphics "$WORK/tmux/$snap.png" "$WORK/tmux/$snap.shot.png" "$WORK/tmux/size" \
      >"$WORK/tmux/$snap.result" &
    comparers+=($!)
  done
fi
NOTE="80x25 needs 25 rows: enlarge the terminal"
if [ -e "$WORK/small/shots.done" ]; then
  dir="$WORK/small"
  compare_text "$dir/d.png" "$dir/d.shot.png" "$dir/size" "$NOTE" >"$dir/d.result" &
  comparers+=($!)
  compare_text "$dir/help.png" "$dir/help.shot.png" "$dir/size" "$NOTE" >"$dir/help.result" &
  comparers+=($!)
  compare_text "$dir/help.png" "$dir/help25.shot.png" "$dir/size25" "" >"$dir/help25.result" &
  comparers+=($!)
fi
for pid in "${comparers[@]}"; do wait "$pid"; done

for t in "${present[@]}"; do
  IFS='|' read -r name _ _ _ _ <<<"$t"
  dir="$WORK/$name"
  [ -e "$dir/shots.done" ] || fail "$name: $(cat "$dir/shots.err" 2>/dev/null || echo "no screenshots")"
  read -r columns rows _ _ <"$dir/size"
  [ "$columns" = "$COLUMNS_RUN" ] && [ "$rows" = "$ROWS_RUN" ] ||
    fail "$name: the terminal is ${columns}x${rows}"
  read -r good total ratio rest <"$dir/frame.result" || fail "$name: cannot compare"
  [ "$good" = "$total" ] || fail "$name: $good of $total half cells exact: $rest"
  awk -v r="$ratio" 'BEGIN { exit !(r > 4 / 3 * 0.98 && r < 4 / 3 * 1.02) }' ||
    fail "$name: the picture is $ratio:1, not 4:3: $rest"
  pass "$name: 13h: $total half cells exact, $ratio:1 ($rest)"
  read -r good total first _ _ rest <"$dir/text.result" || fail "$name: cannot compare 80x25"
  [ "$good" = "$total" ] && [ "$first" = 0 ] || fail "$name: 80x25: $good of $total cells exact: $rest"
  pass "$name: 80x25: $total cells exact ($rest)"
done

if [ -n "$TMUX_XTERM" ]; then
  dir="$WORK/tmux"
  [ -e "$dir/shots.done" ] || fail "tmux: $(cat "$dir/shots.err" 2>/dev/null || echo "no screenshots")"
  for snap in a b c; do
    read -r good total _ rest <"$dir/$snap.result" || fail "tmux: cannot compare"
    [ "$good" = "$total" ] || fail "tmux: snapshot $snap: $good of $total half cells exact: $rest"
  done
  # Alt+X: other colours in the program's frame, and on the screen as the frame has them.
  [ "$("$WORK/pngtool" palette "$dir/a.png")" != "$("$WORK/pngtool" palette "$dir/b.png")" ] ||
    fail "tmux: Alt+X left the colours as they were"
  cmp -s <(convert "$dir/a.shot.png" rgb:-) <(convert "$dir/b.shot.png" rgb:-) &&
    fail "tmux: the screen did not change at Alt+X"
  # Snow: the background (128) gives way to the snow (129) as most of the picture.
  most() { convert "$1" -format %c histogram:info: | sort -rn | head -1 | grep -o '#[0-9A-F]\{6\}'; }
  background=$("$WORK/pngtool" palette "$dir/b.png" 128)
  snow=$("$WORK/pngtool" palette "$dir/c.png" 129)
  [ "$background" != "$snow" ] || fail "tmux: the snow has the background's colour"
  [ "$(most "$dir/b.png")" = "#$background" ] || fail "tmux: the background is not most of the picture"
  [ "$(most "$dir/c.png")" = "#$snow" ] || fail "tmux: Alt+P 1 did not turn snow on"
  wait_for "$dir/status" 20 || fail "tmux: the run did not end"
  [ "$(cat "$dir/status")" = 0 ] || fail "tmux: status $(cat "$dir/status")"
  pass "tmux in xterm: Alt+X recoloured, Alt+P 1 turned snow on, each screen exact"
fi

if [ -n "$SMALL_XTERM" ]; then
  dir="$WORK/small"
  [ -e "$dir/shots.done" ] || fail "80x24: $(cat "$dir/shots.err" 2>/dev/null || echo "no screenshots")"
  read -r columns rows _ _ <"$dir/size"
  [ "$columns" = 80 ] && [ "$rows" = 24 ] || fail "80x24: the terminal is ${columns}x${rows}"
  read -r good total first _ _ rest <"$dir/d.result" || fail "80x24: cannot compare"
  [ "$good" = "$total" ] && [ "$first" = 0 ] || fail "80x24: after D, $good of $total cells exact: $rest"
  pass "80x24: after D, $total cells exact ($rest)"
  read -r good total first _ _ rest <"$dir/help.result" || fail "80x24: cannot compare"
  [ "$good" = "$total" ] || fail "80x24: F1's page, $good of $total cells exact: $rest"
  prompt=$(grep -n 'press Enter' "$dir/help.txt" | cut -d: -f1)
  [ -n "$prompt" ] || fail "80x24: F1's page has no prompt"
  [ $((prompt - 1)) -ge "$first" ] && [ $((prompt - 1)) -lt $((first + 23)) ] ||
    fail "80x24: the prompt (row $((prompt - 1))) is not among rows $first to $((first + 22))"
  pass "80x24: F1's page, $total cells exact, the prompt's row $((prompt - 1)) among them ($rest)"
  read -r good total first _ _ rest <"$dir/help25.result" || fail "80x24: cannot compare"
  [ "$good" = "$total" ] && [ "$first" = 0 ] ||
    fail "80x24 enlarged: F1's page, $good of $total cells exact: $rest"
  pass "80x24 enlarged to 80x25: F1's page whole, $total cells exact ($rest)"
fi

for t in "${present[@]}"; do
  IFS='|' read -r name _ _ _ _ <<<"$t"
  dir="$WORK/$name"
  wait_for "$dir/after" 20 || fail "$name: the run did not end"
  [ "$(cat "$dir/status")" = 0 ] || fail "$name: status $(cat "$dir/status")"
  cmp -s "$dir/before" "$dir/after" || fail "$name: stty -a differs after Esc"
done
pass "${#present[@]} terminals: exact colours at 4:3 and in 80x25, Esc left the modes as they were"

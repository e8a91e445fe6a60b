#!/usr/bin/env bash
# The window on Wayland, under sway on its headless backend (no Xwayland): the output, which the
# one tiled window fills, shows the program's own frame scaled by its mapping, 0 pixels off, after
# a run, after D and after Alt+X typed through the compositor (then Space, and PrintScreen for
# the frame: 80x25 text, new colours), after the output changes size, and at output scale 2; the
# close request and SIGTERM end it with the farewell line, status 0 and the settings saved;
# `--fullscreen --screensaver` goes on when it appears under the pointer and ends on a key and on
# the pointer moved, writing no file; sway killed under the window and under the saver ends the
# run with one line naming it and status 1, the window's settings saved. The window takes its
# default path there (our own buffers on its wl_surface where built with libwayland-client).
# sway refuses root: as root in CI the check runs itself as the user zentrova-ci (made here when
# missing). Keys go through the virtual keyboard (wtype; without it the key steps are left out),
# the pointer through the virtual pointer (a helper built here).
# Needs: sway grim wtype imagemagick libwayland-dev (and a C compiler).
# Usage: .ci/wayland_check.sh [path/to/zentrova]
set -euo pipefail
BIN=$(realpath "${1:-build/ci/zentrova}")
SELF=$(realpath "$0")
CHECK_NAME="wayland check"
command -v sway >/dev/null && command -v grim >/dev/null ||
  { echo "$CHECK_NAME: skipped (no sway or grim)"; exit 77; }

if [ "$(id -u)" -eq 0 ]; then
  runner=zentrova-ci
  if ! id "$runner" >/dev/null 2>&1; then
    [ -n "${CI:-}" ] || { echo "$CHECK_NAME: skipped (sway refuses root; run as a user)"; exit 77; }
    useradd --system --no-create-home --shell /usr/sbin/nologin "$runner"
  fi
  runuser -u "$runner" -- test -x "$BIN" ||
    { echo "$CHECK_NAME FAILED: $runner cannot run $BIN" >&2; exit 1; }
  cd /
  exec runuser -u "$runner" -- env CI="${CI:-}" bash "$SELF" "$BIN"
fi

WORK=$(mktemp -d)
PID=
SWAY_PID=
KEYBOARD_PID=
POINTER_PID=
cleanup() {
  local name
  for name in PID KEYBOARD_PID POINTER_PID SWAY_PID; do
    [ -n "${!name:-}" ] && kill "${!name}" 2>/dev/null || true
  done
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "$CHECK_NAME FAILED: $*" >&2
  for f in "$WORK"/*.out "$WORK"/*.err "$WORK"/sway.log; do
    [ -s "$f" ] && { echo "--- $f"; tail -40 "$f"; } >&2
  done
  exit 1
}
pass() { echo "$CHECK_NAME: $*"; }

# The PNG helper the window check uses too: a palette entry; the source pixel under each output
# pixel's centre.
cc -O2 -o "$WORK/pngtool" "$(dirname "$0")/png_tool.c" || fail "cannot build the PNG helper"
PNGTOOL="$WORK/pngtool"

# A pointer for a compositor without input devices, through its virtual-pointer protocol.
cat >"$WORK/pointer.c" <<'C'
/* A pointer for a compositor without input devices, through its virtual-pointer protocol:
   `move DX DY STEPS` moves it by DX,DY in STEPS motions; `click` presses and lets go the left
   button; `hold SECONDS` keeps a pointer on the seat. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <wayland-client.h>

static const struct wl_interface vp_interface;
static const struct wl_interface* create_types[] = {&wl_seat_interface, &vp_interface};
static const struct wl_interface* none[] = {NULL, NULL, NULL, NULL, NULL};
static const struct wl_message manager_requests[] = {
    {"create_virtual_pointer", "?on", create_types}, {"destroy", "", none}};
static const struct wl_interface manager_interface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, manager_requests, 0, NULL};
static const struct wl_message vp_requests[] = {
    {"motion", "uff", none},      {"motion_absolute", "uuuuu", none}, {"button", "uuu", none},
    {"axis", "uuf", none},        {"frame", "", none},                {"axis_source", "u", none},
    {"axis_stop", "uu", none},    {"axis_discrete", "uufi", none},    {"destroy", "", none}};
static const struct wl_interface vp_interface = {
    "zwlr_virtual_pointer_v1", 1, 9, vp_requests, 0, NULL};

static struct wl_proxy* manager;
static struct wl_seat* seat;
static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
  (void)data;
  (void)version;
  if (strcmp(interface, manager_interface.name) == 0)
    manager = wl_registry_bind(registry, name, &manager_interface, 1);
  else if (strcmp(interface, "wl_seat") == 0 && !seat)
    seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}
static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}
static const struct wl_registry_listener listener = {global, global_remove};

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) return 1;
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &listener, NULL);
  wl_display_roundtrip(display);
  if (!manager) { fprintf(stderr, "no virtual pointer protocol\n"); return 1; }
  struct wl_proxy* pointer =
      wl_proxy_marshal_constructor(manager, 0, &vp_interface, seat, NULL);
  wl_display_roundtrip(display);
  usleep(200000);  /* the seat takes the new pointer */
  uint32_t t = 1;
  if (strcmp(argv[1], "move") == 0 && argc == 5) {
    int dx = atoi(argv[2]), dy = atoi(argv[3]), steps = atoi(argv[4]);
    for (int i = 0; i < steps; ++i) {
      wl_proxy_marshal(pointer, 0, t++, wl_fixed_from_int(dx / steps), wl_fixed_from_int(dy / steps));
      wl_proxy_marshal(pointer, 4);
      wl_display_roundtrip(display);
      usleep(20000);
    }
  } else if (strcmp(argv[1], "click") == 0) {
    wl_proxy_marshal(pointer, 2, t++, 0x110, 1);
    wl_proxy_marshal(pointer, 4);
    wl_display_roundtrip(display);
    usleep(20000);
    wl_proxy_marshal(pointer, 2, t++, 0x110, 0);
    wl_proxy_marshal(pointer, 4);
    wl_display_roundtrip(display);
  } else if (strcmp(argv[1], "hold") == 0 && argc == 3) {
    sleep((unsigned)atoi(argv[2]));
  } else {
    return 2;
  }
  wl_proxy_marshal(pointer, 8);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
C
cc -O2 -o "$WORK/pointer" "$WORK/pointer.c" -lwayland-client ||
  fail "cannot build the pointer helper (libwayland-dev)"
POINTER="$WORK/pointer"

# A compositor of our own in a private runtime folder: one 800x600 output, no bar, no borders, the
# pointer hidden from the screenshots.
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
cat >"$WORK/sway.conf" <<'CONF'
output HEADLESS-1 resolution 800x600 scale 1
xwayland disable
default_border none
default_floating_border none
seat * hide_cursor 100
CONF
unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
start_sway() {
  # sway binds the socket SWAYSOCK names when it is set: a new one finds its own.
  rm -f "$XDG_RUNTIME_DIR"/sway-ipc.*.sock
  unset SWAYSOCK
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$WORK/sway.conf" >>"$WORK/sway.log" 2>&1 &
  SWAY_PID=$!
  for _ in $(seq 1 100); do
    SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -1) || true
    [ -n "$SWAYSOCK" ] && [ -S "$XDG_RUNTIME_DIR/wayland-1" ] && break
    sleep 0.05
  done
  [ -n "${SWAYSOCK:-}" ] || fail "sway did not start"
  export SWAYSOCK
}
start_sway
export WAYLAND_DISPLAY=wayland-1 SDL_VIDEODRIVER=wayland SDL_AUDIODRIVER=dummy

KEYS=
command -v wtype >/dev/null && KEYS=1
# SDL 2.26 crashes when a keyboard first comes to a seat that had none while its window is
# open, and when it opens on the keymap of a keyboard that went away: each run opens with a
# virtual keyboard (and a pointer) that stay, and each tool's comes beside them.
fresh_inputs() {
  local name
  for name in KEYBOARD_PID POINTER_PID; do
    [ -n "${!name}" ] && { kill "${!name}" 2>/dev/null || true; wait "${!name}" 2>/dev/null || true; }
  done
  "$POINTER" hold 600 &
  POINTER_PID=$!
  if [ -n "$KEYS" ]; then
    wtype -s 600000 &
    KEYBOARD_PID=$!
  fi
  sleep 0.4
}

start() {
  local name=$1
  shift
  fresh_inputs
  mkdir -p "$WORK/$name"
  (cd "$WORK/$name" && exec "$BIN" --seed 7 --data-dir "$WORK/$name/data" "$@") \
    >"$WORK/$name.out" 2>"$WORK/$name.err" &
  PID=$!
}
has_window() {
  for _ in $(seq 1 200); do
    swaymsg -t get_tree 2>/dev/null | grep -q '"name": "Zentrova"' && return 0
    sleep 0.05
  done
  fail "no window"
}
wait_file() {
  for _ in $(seq 1 400); do [ -s "$1" ] && return 0; sleep 0.05; done
  fail "$1 never appeared"
}
# Waits for the run to end: status 0 and the farewell line.
finish() {
  local name=$1 status=0
  for _ in $(seq 1 200); do kill -0 "$PID" 2>/dev/null || break; sleep 0.05; done
  kill -0 "$PID" 2>/dev/null && fail "$name: still running"
  wait "$PID" || status=$?
  PID=
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
  grep -q "normal shutdown" "$WORK/$name.out" || fail "$name: no farewell line"
}
# The window as the frame scaled: the screen the largest 4:3 rectangle, the picture 15/16 of
# it, both centred, the source pixel under each output pixel's centre.
expected() {  # FRAME WIDTH HEIGHT OUT SHOT
  local w=$2 h=$3 sw sh fw fh
  fw=$(identify -format %w "$1") fh=$(identify -format %h "$1")
  if [ $((w * 3)) -gt $((h * 4)) ]; then sw=$((h * 4 / 3)) sh=$h; else sw=$w sh=$((w * 3 / 4)); fi
  local sx=$(((w - sw) / 2)) sy=$(((h - sh) / 2)) pw=$((sw * 15 / 16)) ph=$((sh * 15 / 16))
  local px=$(((w - pw) / 2)) py=$(((h - ph) / 2))
  convert "$1" -depth 8 rgb:- | "$PNGTOOL" sample "$fw" "$fh" "$pw" "$ph" >"$WORK/sampled.rgb"
  # Mode 13h's margin is palette entry 0; a text mode's comes through its attribute registers,
  # which the PNG does not keep: there the border is taken from the shot (SHOT), all else checked.
  local border
  if [ "$fw" = 320 ]; then border=$("$PNGTOOL" palette "$1" 0); else
    border=$(convert "$5" -format "%[hex:p{$((sx + 1)),$((sy + 1))}]" info: | cut -c1-6)
  fi
  convert -size "${w}x${h}" xc:black +antialias -fill "#$border" \
    -draw "rectangle $sx,$sy $((sx + sw - 1)),$((sy + sh - 1))" \
    \( -size "${pw}x${ph}" -depth 8 "rgb:$WORK/sampled.rgb" \) -geometry "+$px+$py" -composite \
    -type TrueColor "$4"
}
# The output (the window fills it) is FRAME scaled, looked at for a few seconds at most: a
# loaded machine may be late in showing the still scene.
shows() {  # FRAME WHAT
  local diff= size=
  for _ in $(seq 1 20); do
    sleep 0.25
    grim "$WORK/grim.png" || continue
    convert "$WORK/grim.png" -alpha off -type TrueColor "$WORK/shot.png"
    size=$(identify -format "%w %h" "$WORK/shot.png")
    expected "$1" $size "$WORK/expected.png" "$WORK/shot.png"
    diff=$(compare -metric AE "$WORK/shot.png" "$WORK/expected.png" null: 2>&1) || true
    [ "$diff" = "0" ] && return 0
  done
  fail "$2: the window (${size/ /x}) is not the frame: $diff pixels off"
}
# 1. The frame after a run, then after D and after Alt+X typed through the compositor.
start frame --window --keys "+1.5 space +0.3 snap:a.png"
has_window
wait_file "$WORK/frame/a.png"
shows "$WORK/frame/a.png" "after a run"
if [ -n "$KEYS" ]; then
  # A key after Space only ends the pause: Space, the key, Space to stand still, PrintScreen.
  # A key tool's keyboard may repeat a key as it arrives: each waits a moment before typing.
  typed_frame() {  # OUT KEYS...
    local out=$1 shot=
    shift
    rm -f "$WORK/frame"/zentrova-*.png
    wtype -s 400 ' ' -s 100 "$@" -s 600 ' ' -s 400 -k Print -s 200
    for _ in $(seq 1 40); do
      shot=$(ls "$WORK/frame"/zentrova-*.png 2>/dev/null | head -1) || true
      [ -n "$shot" ] && break
      sleep 0.05
    done
    [ -n "$shot" ] || fail "PrintScreen typed through the compositor wrote no frame"
    sleep 0.2
    mv "$shot" "$out"
  }
  typed_frame "$WORK/frame/d.png" d
  [ "$(identify -format %w "$WORK/frame/d.png")" = 640 ] ||
    fail "D typed through the compositor did not switch to 80x25 text"
  shows "$WORK/frame/d.png" "after D"
  typed_frame "$WORK/frame/x.png" -M alt x -m alt
  [ "$("$PNGTOOL" palette "$WORK/frame/d.png")" != "$("$PNGTOOL" palette "$WORK/frame/x.png")" ] ||
    fail "Alt+X typed through the compositor did not change the colours"
  shows "$WORK/frame/x.png" "after Alt+X"
  pass "the window is the frame scaled, 0 pixels off, after a run, after D (80x25 text) and after Alt+X (new colours) typed through the compositor"
else
  pass "the window is the frame scaled, 0 pixels off, after a run (no wtype: no keys typed)"
fi
# The still frame again after the output changes size under the window: it re-fits (a size at
# which the text is enlarged, as the sampling here follows only that part of the mapping).
last="$WORK/frame/a.png"
[ -n "$KEYS" ] && last="$WORK/frame/x.png"
swaymsg output HEADLESS-1 resolution 1024x768 >/dev/null
shows "$last" "after the output went to 1024x768"
swaymsg output HEADLESS-1 resolution 800x600 >/dev/null
pass "after the output went to 1024x768 the window fills it with the frame scaled, 0 pixels off"

# 2. The close request (sway's kill) and SIGTERM end the run; the window's settings are saved.
swaymsg kill >/dev/null
finish frame
grep -q '^moddel = ' "$WORK/frame/data/zentrova.uco" || fail "close: the settings were not saved"
start term --window
has_window
sleep 0.5
kill -TERM "$PID"
finish term
grep -q '^moddel = ' "$WORK/term/data/zentrova.uco" || fail "SIGTERM: the settings were not saved"
pass "the close request and SIGTERM end it with the farewell line, status 0, the settings saved"

# 3. A window opened on an output at scale 2 (400x300 of the desktop, 800x600 pixels) fills the
# output with the frame scaled at the full resolution. (SDL 2.26 does not follow a scale that
# changes under an open window: it goes on drawing at the old scale, which the compositor scales.)
swaymsg output HEADLESS-1 scale 2 >/dev/null
start scale2 --window --keys "+1.5 space +0.3 snap:a.png"
has_window
wait_file "$WORK/scale2/a.png"
shows "$WORK/scale2/a.png" "at output scale 2"
swaymsg kill >/dev/null
finish scale2
swaymsg output HEADLESS-1 scale 1 >/dev/null
pass "at output scale 2 the window fills the output at its full resolution, 0 pixels off"

# 4. The saver full screen: it appears under the resting pointer and goes on; a key, or the
# pointer moved 40,30, ends it with status 0, and it writes no file.
saver_ends() {
  local name=$1 status=0
  swaymsg seat seat0 cursor set 400 300 >/dev/null
  start "$name" --fullscreen --screensaver
  has_window
  sleep 1.5
  kill -0 "$PID" 2>/dev/null || fail "$name: the saver ended before a key or the pointer"
  if [ "$name" = saver-key ]; then
    wtype a
  else
    "$POINTER" move 40 30 10  # a hand's 40,30 in ten motions
  fi
  for _ in $(seq 1 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.02; done
  kill -0 "$PID" 2>/dev/null && fail "$name: the saver goes on"
  wait "$PID" || status=$?
  PID=
  [ "$status" -eq 0 ] || fail "$name: exit status $status"
  [ -z "$(ls -A "$WORK/$name/data" 2>/dev/null)" ] || fail "$name: the saver wrote $(ls "$WORK/$name/data")"
}
[ -n "$KEYS" ] && saver_ends saver-key
saver_ends saver-pointer
pass "--fullscreen --screensaver: goes on under the resting pointer; ${KEYS:+a key or }the pointer moved ends it, status 0, no file written"

# 4. The compositor killed under the run: one line naming it, status 1 (no crash, no core
# dump), the window's settings saved, the saver's folder left empty. sway is started afresh for
# the saver.
compositor_goes() {  # NAME OPTIONS...
  local name=$1 status=0
  shift
  ulimit -c unlimited 2>/dev/null || true
  start "$name" "$@"
  has_window
  sleep 1
  kill -KILL "$SWAY_PID"
  wait "$SWAY_PID" 2>/dev/null || true
  SWAY_PID=
  for _ in $(seq 1 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.02; done
  kill -0 "$PID" 2>/dev/null && fail "$name: still running after the compositor went"
  wait "$PID" || status=$?
  PID=
  [ "$status" -eq 1 ] || fail "$name: exit status $status after the compositor went (1 wanted)"
  [ "$(grep -c . "$WORK/$name.err")" = 1 ] &&
    grep -qx "zentrova: the connection to the Wayland compositor wayland-1 was lost; the run ended" \
      "$WORK/$name.err" || fail "$name: not the one line naming the compositor"
  [ -z "$(ls "$WORK/$name" | grep '^core')" ] || fail "$name: a core dump"
}
compositor_goes lost-window --window
grep -q '^moddel = ' "$WORK/lost-window/data/zentrova.uco" ||
  fail "compositor gone: the settings were not saved"
start_sway
swaymsg seat seat0 cursor set 400 300 >/dev/null
compositor_goes lost-saver --fullscreen --screensaver
[ -z "$(ls -A "$WORK/lost-saver/data" 2>/dev/null)" ] || fail "lost-saver: the saver wrote a file"
pass "the compositor killed mid-run: one line naming it, status 1, the window's settings saved, the saver's folder empty"

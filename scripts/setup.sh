#!/usr/bin/env bash
# Installs the Debian packages Zentrova needs, when missing: to build and show its window, or
# with --all to run every test and check too.
set -euo pipefail

# What building and running the program needs; with --all also what the tests, the checks
# and the benchmarks use (Xvfb, tmux, clang for the fuzzers, emscripten, chromium and firefox-esr for the page,
# mingw-w64 and Wine for the Windows build).
packages=(build-essential cmake pkg-config libpng-dev libsdl2-dev libx11-dev libwayland-dev
          libgif-dev libwebp-dev)
if [ "${1:-}" = "--all" ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev
             xvfb xauth xdotool x11-apps imagemagick time openbox sway grim wtype
             clang libclang-rt-14-dev bc
             tmux xterm rxvt-unicode stterm mlterm xfonts-base
             man-db libxml2-utils desktop-file-utils dpkg-dev
             emscripten chromium-headless-shell firefox-esr
             g++-mingw-w64-x86-64-posix wine wine64)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: run as root or install sudo" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"

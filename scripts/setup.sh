#!/usr/bin/env bash
# Installs the Debian packages Zentrova needs to build, test and show its window, when missing.
set -euo pipefail

packages=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
          libsdl2-dev xvfb xauth xdotool x11-apps imagemagick time openbox
          clang libclang-rt-14-dev bc
          libgif-dev libwebp-dev
          tmux
          man-db libxml2-utils desktop-file-utils dpkg-dev
          emscripten chromium-headless-shell)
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

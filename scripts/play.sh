#!/usr/bin/env bash
# Sets everything up, builds a release and starts the animation. Extra arguments go to zentrova.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
# A build of the program alone: it needs none of the test libraries.
cmake --preset play >/dev/null
cmake --build --preset play -j "$(nproc)" --target zentrova
exec build/play/zentrova "$@"

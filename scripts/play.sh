#!/usr/bin/env bash
# Sets everything up, builds a release and starts the animation. Extra arguments go to zentrova.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target zentrova
exec build/release/zentrova "$@"

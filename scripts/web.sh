#!/usr/bin/env bash
# Builds the page (cmake --preset web) and serves it on http://127.0.0.1:8080/ for a try.
# Usage: scripts/web.sh [PORT]    Options go in the address: ?seed=4&keys=d%20alt+x&dl20
set -euo pipefail
cd "$(dirname "$0")/.."
command -v emcc >/dev/null || { echo "web: needs emscripten (apt-get install emscripten)" >&2; exit 1; }
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
exec node scripts/serve_page.mjs build/web/page "${1:-8080}"

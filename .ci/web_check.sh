#!/usr/bin/env bash
# The browser build: cmake --preset web, then the WebAssembly headless program under node against
# the native one, and the page in headless chromium against the native headless host.
# Needs: emscripten chromium-headless-shell (scripts/setup.sh --all) and node.
# Usage: .ci/web_check.sh [path/to/native/zentrova]
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=$(realpath "${1:-build/ci/zentrova}")
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
ZENTROVA_BIN="$BIN" ZENTROVA_WASM=build/web/zentrova.js ZENTROVA_PAGE=build/web/page \
  node --test tests/web/headless_test.mjs tests/web/page_test.mjs tests/web/serve_test.mjs

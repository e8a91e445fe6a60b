#!/usr/bin/env bash
# The browser build: cmake --preset web, then the WebAssembly headless program under node against
# the native one, the page's server, and the page in headless chromium against the native headless
# host; the same page tests in headless Firefox ESR when it is installed.
# Needs: emscripten chromium-headless-shell (scripts/setup.sh --all; firefox-esr too) and node;
# Firefox also takes F5 and Ctrl+R typed through an Xvfb of its own when xvfb and xdotool are there.
# Usage: .ci/web_check.sh [path/to/native/zentrova]
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=$(realpath "${1:-build/ci/zentrova}")
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
export ZENTROVA_BIN="$BIN" ZENTROVA_WASM=build/web/zentrova.js ZENTROVA_PAGE=build/web/page
node --test tests/web/headless_test.mjs tests/web/page_test.mjs tests/web/serve_test.mjs
if [ -x /usr/bin/firefox-esr ]; then
  echo "web_check: the page in $(/usr/bin/firefox-esr --version)"
  # node has WebSocket without a flag from version 22 on.
  websocket=()
  node --experimental-websocket -e '' 2>/dev/null && websocket=(--experimental-websocket)
  FIREFOX=/usr/bin/firefox-esr ZENTROVA_BROWSER=firefox node "${websocket[@]}" --test tests/web/page_test.mjs
else
  echo "web_check: no firefox-esr: the page in chromium only"
fi

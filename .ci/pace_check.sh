#!/usr/bin/env bash
# The pace of the terminal inside tmux and, when its build is there (cmake --preset web), of the
# page in headless chromium: a short seeded run on each against the headless host's steps per
# second (bench/pace.sh). The bound is generous, so that a busy machine stays green; the tight
# figure is bench/pace.sh's own.
# Needs: tmux (and for the page node and chromium-headless-shell: scripts/setup.sh --all).
# Usage: .ci/pace_check.sh [BUILD_DIR] [seconds]   (build/ci and 20 s unless given)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/ci}
FRONTENDS="terminal page" WEB=build/web BOUND=${BOUND:-2} bench/pace.sh "$BUILD" "${2:-20}" ||
  { echo "pace check FAILED: a front-end's pace is more than ${BOUND:-2} % off" >&2; exit 1; }
echo "pace check: passed"

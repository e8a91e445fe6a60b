#!/usr/bin/env bash
# The monkey's long run: 10^6 random keys (or KEYS) into the whole program on the headless host,
# every invariant checked after every command. Builds the release preset first (asan with
# --asan). Prints the monkey's line: keys, commands checked, keys per second.
# Usage: bench/monkey.sh [KEYS] [SEED] [--asan]
set -euo pipefail
cd "$(dirname "$0")/.."
keys=${1:-1000000}
seed=${2:-1}
preset=release
[ "${3:-}" = "--asan" ] && preset=asan
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" --target zentrova_monkey >/dev/null
/usr/bin/time -f "%e s wall, %M KB peak" "build/$preset/tests/zentrova_monkey" --keys "$keys" --seed "$seed"

#!/usr/bin/env bash
# Runs every fuzz target: for SECONDS each (default 30), or for RUNS executions each with
# --runs RUNS. Builds the `fuzz` preset first. The seed corpora in tests/fuzz/corpus are read,
# never written: what a run finds stays in a scratch folder, crashes are kept in build/fuzz/crashes.
# Prints one line a target: executions, executions per second, and the result.
# Usage: bench/fuzz.sh [SECONDS] | bench/fuzz.sh --runs RUNS
set -uo pipefail
cd "$(dirname "$0")/.."
limit=(-max_total_time="${1:-30}")
[ "${1:-}" = "--runs" ] && limit=(-runs="${2:?--runs needs a number}")
cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$(nproc)" >/dev/null || exit 1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
crashes="$PWD/build/fuzz/crashes"
mkdir -p "$crashes"
status=0
for target in build/fuzz/tests/fuzz/fuzz_*; do
  name=${target##*/fuzz_}
  mkdir -p "$scratch/$name"
  log="$scratch/$name.log"
  start=$(date +%s.%N)
  "$target" "${limit[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$crashes/$name-" "$scratch/$name" "$PWD/tests/fuzz/corpus/$name" >"$log" 2>&1
  rc=$?
  seconds=$(echo "$(date +%s.%N) - $start" | bc)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  result=ok
  if [ $rc -ne 0 ]; then
    result="FAILED (exit $rc): $(grep -m1 -E 'ERROR|SUMMARY|Deadly' "$log")"
    status=1
    tail -40 "$log" >&2
  fi
  printf '%-16s %10s executions %8.0f/s  %s\n' "$name" "${runs:-?}" "$(echo "${runs:-0} / $seconds" | bc -l)" "$result"
done
exit $status

#!/usr/bin/env bash
# Runs every fuzz target: for SECONDS each (default 30), or for RUNS executions each with
# --runs RUNS, shared out over JOBS processes with --jobs JOBS (libFuzzer's -jobs; each job
# runs RUNS/JOBS). Builds the `fuzz` preset first. The seed corpora in tests/fuzz/corpus are
# read, never written: what a run finds stays in a scratch folder, crashes are kept in
# build/fuzz/crashes. Prints one line a target: executions, executions per second, the result.
# Usage: bench/fuzz.sh [SECONDS] | bench/fuzz.sh --runs RUNS [--jobs JOBS]
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
limit=(-max_total_time="${1:-30}")
jobs=1
if [ "${1:-}" = "--runs" ]; then
  runs_wanted=${2:?--runs needs a number}
  [ "${3:-}" = "--jobs" ] && jobs=${4:?--jobs needs a number}
  limit=(-runs="$(((runs_wanted + jobs - 1) / jobs))")
fi
cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$(nproc)" >/dev/null || exit 1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
crashes="$PWD/build/fuzz/crashes"
mkdir -p "$crashes"
status=0
for target in "$PWD"/build/fuzz/tests/fuzz/fuzz_*; do
  name=${target##*/fuzz_}
  mkdir -p "$scratch/$name" "$scratch/$name.logs"
  log="$scratch/$name.log"
  parallel=()
  [ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
  start=$(date +%s.%N)
  # With -jobs every job writes fuzz-N.log in the current folder: one folder a target.
  (cd "$scratch/$name.logs" && "$target" "${limit[@]}" "${parallel[@]}" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$crashes/$name-" \
    "$scratch/$name" "$root/tests/fuzz/corpus/$name") >"$log" 2>&1
  rc=$?
  seconds=$(echo "$(date +%s.%N) - $start" | bc)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | awk '{n += $1} END {print n + 0}')
  result=ok
  if [ $rc -ne 0 ] || grep -qE '^==[0-9]+==ERROR|^SUMMARY|Deadly|ALARM' "$log"; then
    result="FAILED (exit $rc): $(grep -m1 -E 'ERROR|SUMMARY|Deadly|ALARM' "$log")"
    status=1
    tail -40 "$log" >&2
  fi
  printf '%-16s %10s executions %8.0f/s  %s\n' "$name" "$runs" "$(echo "$runs / $seconds" | bc -l)" "$result"
done
exit $status

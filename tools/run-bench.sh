#!/usr/bin/env bash
# Runs every benchmark, one after another so they do not disturb each other's timings.
set -euo pipefail
build_dir=${1:-build-bench}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/xvfb.sh"
zorvent_start_xvfb
status=0
for exe in "$build_dir"/bench/bench_*; do
    [ -f "$exe" ] && [ -x "$exe" ] || continue
    echo "== $(basename "$exe")"
    "$exe" --benchmark_counters_tabular=true || status=1
done
exit $status

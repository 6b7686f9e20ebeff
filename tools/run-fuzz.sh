#!/usr/bin/env bash
# Runs every fuzz target of a `make fuzz` build for the given number of seconds, seeded from the folders
# under tests/data that its .seeds file names. New inputs that reach new code are kept in the build's
# corpus/ folder for the next run; an input that crashes, leaks, takes over 1 s (the restore: 5 s) or
# 512 MB is written to the build's crashes/ folder and fails the run. The sanitizer keeps little freed memory aside, so that the
# memory limit measures what one input takes rather than what earlier ones left behind.
set -euo pipefail
build_dir=${1:-build-fuzz}
seconds=${2:-60}
status=0
mkdir -p "$build_dir/corpus" "$build_dir/crashes"
for seeds in "$build_dir"/tests/fuzz/fuzz_*.seeds; do
    target=${seeds%.seeds}
    name=$(basename "$target")
    mapfile -t seed_dirs < "$seeds"
    mkdir -p "$build_dir/corpus/$name"
    # The restore's target restores each input twice and derives the cipher's key up to nine times for a
    # valid backup: a tenth of a second or more each under the sanitizers, several times that on a busy
    # machine.
    timeout=1
    [[ $name == fuzz_restore_archive ]] && timeout=5
    echo "== $name, $seconds s"
    if ! ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=16 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$target" -max_total_time="$seconds" -rss_limit_mb=512 -timeout="$timeout" -print_final_stats=1 \
        -artifact_prefix="$build_dir/crashes/$name-" "$build_dir/corpus/$name" "${seed_dirs[@]}" \
        > "$build_dir/$name.log" 2>&1; then
        status=1
        echo "   FAILED: see $build_dir/$name.log and $build_dir/crashes/"
    fi
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)' "$build_dir/$name.log" | sed 's/^/   /' || true
done
exit $status

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them side by side for a bounded time.
#   tests/fuzz/run-fuzzers.sh [seconds-per-target]
# Inputs that crash, hang or trip a sanitizer are kept in <build>/fuzz-findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:-60}
build_dir=${ZVL_FUZZ_BUILD_DIR:-build-fuzz}
targets=(fuzz_logline fuzz_conversions fuzz_settings fuzz_logtotals fuzz_volumetotals fuzz_logtable)

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DZVL_FUZZ=ON \
    -DBUILD_TESTING=OFF -DZVL_BENCH=OFF >/dev/null
cmake --build "$build_dir" -j "$(nproc)" --target "${targets[@]}"

export UBSAN_OPTIONS=print_stacktrace=1
pids=()
for t in "${targets[@]}"; do
    name=${t#fuzz_}
    corpus="$build_dir/fuzz-corpus/$name"
    findings="$build_dir/fuzz-findings/$name"
    rm -rf "$findings"
    mkdir -p "$corpus" "$findings"
    # Whole log files: long enough to get past the bytes the totals keep from either end of a read.
    case $t in
    fuzz_logtotals | fuzz_volumetotals | fuzz_logtable) max_len=16384 ;;
    *) max_len=4096 ;;
    esac
    # New inputs go to the build tree's corpus; the seeds in the repository are only read.
    (
        start=$SECONDS
        rc=0
        "$build_dir/tests/fuzz/$t" "$corpus" "tests/fuzz/corpus/$name" -max_total_time="$seconds" -max_len=$max_len -timeout=5 \
            -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" >"$build_dir/fuzz-$name.log" 2>&1 ||
            rc=$?
        echo $((SECONDS - start)) >"$build_dir/fuzz-$name.seconds"
        exit $rc
    ) &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    wait "${pids[$i]}" || status=1
done

for t in "${targets[@]}"; do
    name=${t#fuzz_}
    log="$build_dir/fuzz-$name.log"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    took=$(cat "$build_dir/fuzz-$name.seconds")
    found=$(find "$build_dir/fuzz-findings/$name" -type f ! -name 'slow-unit-*' | wc -l)
    echo "$t: ${runs:-?} executions in $took s, $found findings (log: $log)"
    [ "$found" -eq 0 ] || status=1
done
exit "$status"

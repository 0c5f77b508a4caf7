#!/usr/bin/env bash
# Runs the fuzz targets built in a fuzz build directory (fuzz/CMakeLists.txt).
#   fuzz/run.sh check BUILD_DIR TARGET [RUNS]  the target over its seed corpus, then RUNS (default 100000)
#                                              mutations from a fixed seed: the same inputs on every
#                                              machine, however fast. Exit 77 (skipped) when the target
#                                              is not built.
#   fuzz/run.sh grow BUILD_DIR [SECONDS]       every target at once for SECONDS (default 180), each
#                                              growing its corpus in $XDG_CACHE_HOME/marrowgate/fuzz.
# A crash leaves its input as crash-* (or leak-*, timeout-*) in BUILD_DIR/crashes/TARGET/ (check) or in
# $XDG_CACHE_HOME/marrowgate/fuzz/TARGET.crashes/ (grow), and the failure message names the file; copy it into
# fuzz/corpus/TARGET/ beside the fix, so every later check runs it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mode=${1:?check or grow}
build=${2:?build directory}
seed=${FUZZ_SEED:-1}

# The inputs a failed run left behind.
artifacts() { # folder
    find "$1" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \
        -o -name 'slow-unit-*' \) -newer "$stamp" 2>/dev/null || true
}

case "$mode" in
check)
    target=${3:?target}
    runs=${4:-100000}
    if [ ! -x "$build/fuzz_$target" ]; then
        echo "fuzz_$target is not built (no clang?): skipped"
        exit 77
    fi
    crashes=$(cd "$build" && pwd)/crashes/$target
    mkdir -p "$crashes"
    scratch=$(mktemp -d)
    stamp=$scratch/.start
    touch "$stamp"
    trap 'rm -rf "$scratch"' EXIT
    # New inputs go to the scratch folder (the seed corpus stays as checked in); -seed and -runs make
    # the run the same everywhere, and no wall-clock budget decides how much of it happens.
    if "$build/fuzz_$target" -seed="$seed" -runs="$runs" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
        -error_exitcode=1 -artifact_prefix="$crashes/" "$scratch" "$here/corpus/$target"; then
        exit 0
    fi
    found=$(artifacts "$crashes")
    echo "fuzz $target FAILED (seed $seed, $runs runs); the input is kept in: ${found:-$crashes/ (none written)}" >&2
    exit 1
    ;;
grow)
    seconds=${3:-180}
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/marrowgate/fuzz
    stamp=$(mktemp)
    trap 'rm -f "$stamp"' EXIT
    pids=()
    for bin in "$build"/fuzz_*; do
        target=${bin##*/fuzz_}
        mkdir -p "$cache/$target" "$cache/$target.crashes"
        "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -error_exitcode=1 \
            -artifact_prefix="$cache/$target.crashes/" "$cache/$target" "$here/corpus/$target" >"$cache/$target.log" 2>&1 &
        pids+=("$!:$target")
    done
    failed=0
    for entry in "${pids[@]}"; do
        target=${entry#*:}
        if wait "${entry%%:*}"; then
            echo "fuzz $target: $(grep -h 'stat::number_of_executed_units' "$cache/$target.log" | awk '{print $2}') runs, no crash"
        else
            echo "fuzz $target: FAILED, see $cache/$target.log; the input: $(artifacts "$cache/$target.crashes")"
            failed=1
        fi
    done
    exit $failed
    ;;
*)
    echo "usage: $0 check BUILD_DIR TARGET [RUNS] | grow BUILD_DIR [SECONDS]" >&2
    exit 2
    ;;
esac

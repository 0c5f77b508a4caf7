#!/usr/bin/env bash
# Runs the fuzz targets built in a fuzz build directory (fuzz/CMakeLists.txt).
#   fuzz/run.sh check BUILD_DIR TARGET [SECONDS]  the target over its seed corpus, then SECONDS (default
#                                                 5) of fuzzing; new inputs go to a temporary folder.
#                                                 Exit 77 (skipped) when the target is not built.
#   fuzz/run.sh grow BUILD_DIR [SECONDS]          every target at once for SECONDS (default 180), each
#                                                 growing its corpus in $XDG_CACHE_HOME/marrowgate/fuzz.
# A crash leaves its input as crash-* in the folder named at the end; copy it into fuzz/corpus/TARGET/
# beside the fix, so every later check runs it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mode=${1:?check or grow}
build=${2:?build directory}

run_one() { # target seconds corpus-dir
    local target=$1 seconds=$2 corpus=$3
    "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -error_exitcode=1 -artifact_prefix="$corpus/" "$corpus" "$here/corpus/$target"
}

case "$mode" in
check)
    target=${3:?target}
    seconds=${4:-5}
    if [ ! -x "$build/fuzz_$target" ]; then
        echo "fuzz_$target is not built (no clang?): skipped"
        exit 77
    fi
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    run_one "$target" "$seconds" "$scratch"
    ;;
grow)
    seconds=${3:-180}
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/marrowgate/fuzz
    pids=()
    for bin in "$build"/fuzz_*; do
        target=${bin##*/fuzz_}
        mkdir -p "$cache/$target"
        run_one "$target" "$seconds" "$cache/$target" >"$cache/$target.log" 2>&1 &
        pids+=("$!:$target")
    done
    failed=0
    for entry in "${pids[@]}"; do
        if wait "${entry%%:*}"; then
            echo "fuzz ${entry#*:}: $(grep -h 'stat::number_of_executed_units' "$cache/${entry#*:}.log" | awk '{print $2}') runs, no crash"
        else
            echo "fuzz ${entry#*:}: FAILED, see $cache/${entry#*:}.log and the crash-* file in $cache/${entry#*:}/"
            failed=1
        fi
    done
    exit $failed
    ;;
*)
    echo "usage: $0 check BUILD_DIR TARGET [SECONDS] | grow BUILD_DIR [SECONDS]" >&2
    exit 2
    ;;
esac

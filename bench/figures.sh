# Sourced by the benchmark scripts: `figure BENCHMARK FIGURE VALUE UNIT [FLOOR [RATIO]]` adds one row to
# the CSV that run.sh collects ($MG_BENCH_CSV; nothing when unset). The ratio is VALUE / FLOOR unless given.
figure() {
    [ -n "${MG_BENCH_CSV:-}" ] || return 0
    local ratio="${6:-}"
    if [ -z "$ratio" ] && [ -n "${5:-}" ]; then
        ratio=$(awk -v v="$3" -v f="$5" 'BEGIN { if (f > 0) printf "%.4f", v / f }')
    fi
    printf '%s,%s,%s,%s,%s,%s\n' "$1" "$2" "$3" "$4" "${5:-}" "$ratio" >> "$MG_BENCH_CSV"
}

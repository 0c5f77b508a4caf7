#!/usr/bin/env bash
# Runs every benchmark program of a build folder, then times the headless game itself on a 60-second
# script (the game's launch, or the demo before the game is plugged in). Every figure also goes to one
# CSV, BUILD_DIR/../bench/figures.csv (build/bench/figures.csv for `make bench`; MG_BENCH_CSV overrides),
# which bench/compare.sh compares with another build's.
set -euo pipefail
build="${1:?usage: run.sh BUILD_DIR}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/figures.sh"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
if [ -z "${MG_BENCH_CSV:-}" ]; then
    mkdir -p "$build/../bench"
    MG_BENCH_CSV="$(cd "$build/../bench" && pwd)/figures.csv"
fi
export MG_BENCH_CSV
echo "benchmark,figure,value,unit,floor,ratio" > "$MG_BENCH_CSV"
for b in "$build"/bench/*_bench; do [ -x "$b" ] && "$b"; done

game="$build/desktop/marrowgate"
if [ -x "$game" ]; then
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    printf 'save avatarInfo.nickName Kai\nstart launch\nwaitsec 60\n' > "$work/sixty.play"
    time_run() {
        local start end
        start=$(date +%s.%N)
        if ! "$game" --headless --script "$work/sixty.play" "$@" >/dev/null 2>"$work/err"; then
            echo "  (the script failed: $(head -1 "$work/err"))" >&2
        fi
        end=$(date +%s.%N)
        awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
    }
    # Without and with drawing in turn, five rounds; the medians. The floor of the drawn run is the
    # same script not drawn.
    for _ in 1 2 3 4 5; do
        time_run >> "$work/plain"
        time_run --draw >> "$work/drawn"
    done
    median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
    plain=$(median "$work/plain")
    drawn=$(median "$work/drawn")
    echo "marrowgate --headless, 60 s from launch (process start included; median of 5 interleaved runs)"
    echo "  without drawing:     ${plain} s = $(awk -v e="$plain" 'BEGIN { printf "%.1f", 60 / e }') x real time"
    echo "  with --draw:         ${drawn} s = $(awk -v e="$drawn" 'BEGIN { printf "%.1f", 60 / e }') x real time," \
        "$(awk -v d="$drawn" -v p="$plain" 'BEGIN { printf "%.2f", d / p }') x the run without drawing"
    figure headless "60 s from launch" "$plain" s
    figure headless "60 s from launch drawn" "$drawn" s "$plain"

    # The bare start and the first title frame, beside an empty program's start.
    bash "$here/start.sh" "$build"

    # What an idle title costs in a real window (skipped without Xvfb).
    python3 "$here/window_cpu.py" "$game"

    # Each room's frame cost drawn, beside the idle title's, and the peak memory of a whole play-through.
    bash "$here/rooms.sh" "$build"
fi

# The web game, built at the release level (-O2), when emscripten is here.
if command -v emcc >/dev/null && [ -x "$game" ]; then
    root="$(cd "$here/.." && pwd)"
    page="$build/web-page"
    if MG_WEB_OUT="$page" MG_WEB_BUILD="$build/web-build" MG_HOST_ASSETGEN="$build/tools/assetgen/assetgen" \
        bash "$root/host/web/build.sh" -O2 >"$work/web.log" 2>&1; then
        python3 "$root/bench/web_bench.py" "$page" "$build"
        # What the idle title and the hidden page cost in chromium, beside the loop paused by hand.
        python3 "$root/bench/web_idle.py" "$build/server/marrowgate-server" "$page"
    else
        echo "web: the page did not build (see host/web/build.sh)"; tail -5 "$work/web.log"
    fi
fi
echo "all figures: $MG_BENCH_CSV (compare two with bench/compare.sh OLD.csv NEW.csv)"

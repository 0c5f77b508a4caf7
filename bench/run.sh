#!/usr/bin/env bash
# Runs every benchmark program of a build folder, then times the headless game itself on a 60-second
# script (the game's launch, or the demo before the game is plugged in).
set -euo pipefail
build="${1:?usage: run.sh BUILD_DIR}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
for b in "$build"/bench/*_bench; do [ -x "$b" ] && "$b"; done

game="$build/desktop/marrowgate"
[ -x "$game" ] || exit 0
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
printf 'save avatarInfo.nickName Kai\nstart launch\nwaitsec 60\n' > "$work/sixty.play"
ratio() { # seconds-of-script elapsed-seconds
    awk -v s="$1" -v e="$2" 'BEGIN { if (e <= 0) e = 0.000001; printf "%.1f", s / e }'
}
time_run() {
    local start end
    start=$(date +%s.%N)
    if ! "$game" --headless --script "$work/sixty.play" "$@" >/dev/null 2>"$work/err"; then
        echo "  (the script failed: $(head -1 "$work/err"))"
    fi
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}
plain=$(time_run)
drawn=$(time_run --draw)
echo "marrowgate --headless, 60 s from launch (process start included)"
echo "  without drawing:     ${plain} s = $(ratio 60 "$plain") x real time"
echo "  with --draw:         ${drawn} s = $(ratio 60 "$drawn") x real time"

# What an idle title costs in a real window (skipped without Xvfb).
python3 "$(dirname "$0")/window_cpu.py" "$game"

# Each room's frame cost drawn, beside the title's, and the peak memory of a whole play-through.
bash "$(dirname "$0")/rooms.sh" "$build"

# The web game, built at the release level (-O2), when emscripten is here.
if command -v emcc >/dev/null; then
    root="$(cd "$(dirname "$0")/.." && pwd)"
    page="$build/web-page"
    if MG_WEB_OUT="$page" MG_WEB_BUILD="$build/web-build" MG_HOST_ASSETGEN="$build/tools/assetgen/assetgen" \
        bash "$root/host/web/build.sh" -O2 >"$work/web.log" 2>&1; then
        python3 "$root/bench/web_bench.py" "$page" "$build"
    else
        echo "web: the page did not build (see host/web/build.sh)"; tail -5 "$work/web.log"
    fi
fi

#!/usr/bin/env bash
# The cost of a frame in every room, drawn: each room's solving script (the one the tests play) runs
# with the software renderer drawing every frame, five times; the figures are the minimum over the runs
# of the mean time per frame, update and drawing apart, beside the title screen's. The peak resident
# memory is that of a whole play-through with drawing. usage: rooms.sh BUILD_DIR
set -euo pipefail
build="${1:?usage: rooms.sh BUILD_DIR}"
here="$(cd "$(dirname "$0")" && pwd)"
scripts="$here/../tests/scripts"
game="$(cd "$build" && pwd)/desktop/marrowgate"
runs="${MG_BENCH_RUNS:-5}"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Prints "UPDATE_MS DRAW_MS PEAK_KIB": each the minimum over `runs` runs of SCRIPT.
measure() {
    local script="$1" count="$2" i line
    for ((i = 0; i < count; i++)); do
        line=$(cd "$work" && "$game" --headless --draw --frame-times --script "$script" 2>&1 >/dev/null |
            grep '^frame times:' || true)
        [ -n "$line" ] || { echo "failed"; return; }
        echo "$line"
    done | awk '
        /failed/ { failed = 1 }
        /^frame times:/ {
            for (i = 1; i <= NF; i++) {
                if ($i == "update") u = $(i + 1) + 0
                if ($i == "drawing") d = $(i + 1) + 0
                if ($i == "memory") m = $(i + 1) + 0
            }
            if (n == 0 || u < bu) bu = u
            if (n == 0 || d < bd) bd = d
            if (n == 0 || m < bm) bm = m
            n++
        }
        END { if (failed || n == 0) print "failed"; else printf "%.3f %.3f %d\n", bu, bd, bm }'
}

printf 'start title\nwaitsec 20\n' > "$work/title.play"
read -r title_update title_draw title_peak < <(measure "$work/title.play" "$runs")
title_total=$(awk -v u="$title_update" -v d="$title_draw" 'BEGIN { printf "%.3f", u + d }')

echo "frame cost, drawn every frame (software renderer, 320 x 480; minimum of $runs runs, ms per frame)"
printf '  %-10s %8s %8s %8s %10s\n' "" update drawing total "peak MiB"
printf '  %-10s %8s %8s %8s %10.1f\n' title "$title_update" "$title_draw" "$title_total" "$(awk -v k="$title_peak" 'BEGIN { print k / 1024 }')"
worst_room="" worst=0
for script in "$scripts"/rooms/room[0-9][0-9].play; do
    name=$(basename "$script" .play)
    result=$(measure "$script" "$runs")
    if [ "$result" = failed ]; then
        printf '  %-10s (the script failed)\n' "$name"
        continue
    fi
    read -r update draw peak <<< "$result"
    total=$(awk -v u="$update" -v d="$draw" 'BEGIN { printf "%.3f", u + d }')
    printf '  %-10s %8s %8s %8s %10.1f\n' "$name" "$update" "$draw" "$total" "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')"
    if awk -v a="$total" -v b="$worst" 'BEGIN { exit !(a > b) }'; then
        worst="$total"
        worst_room="$name"
    fi
done
echo "  worst room: $worst_room, $worst ms a frame = $(awk -v w="$worst" -v t="$title_total" 'BEGIN { if (t <= 0) t = 0.001; printf "%.1f", w / t }') x the title (aim: at most 2 ms, within 4 x the title)"

peak=$(measure "$scripts/playthrough/normal.play" "${MG_BENCH_PLAYTHROUGH_RUNS:-3}")
if [ "$peak" = failed ]; then
    echo "  whole play-through: the script failed"
else
    read -r _ _ peak_kib <<< "$peak"
    echo "  peak resident memory of a whole play-through, drawn: $(awk -v k="$peak_kib" 'BEGIN { printf "%.1f", k / 1024 }') MiB (aim: at most 64 MiB; the title alone: $(awk -v k="$title_peak" 'BEGIN { printf "%.1f", k / 1024 }') MiB)"
fi

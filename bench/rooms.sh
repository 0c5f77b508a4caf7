#!/usr/bin/env bash
# The cost of a frame in every room, drawn: each room's solving script (the one the tests play) runs
# with the software renderer drawing every frame. The floor is the idle title (a nickname saved, so no
# dialog); the first-launch dialog over the dimmed title is a line of its own. All of them run in turn,
# round after round (MG_BENCH_RUNS rounds, 5 unless set), so a drifting machine touches every line
# alike; each line is the run of median total (update + drawing) among its rounds, update, drawing and
# peak memory all from that one run. usage: rooms.sh BUILD_DIR
set -euo pipefail
build="${1:?usage: rooms.sh BUILD_DIR}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/figures.sh"
scripts="$here/../tests/scripts"
game="$(cd "$build" && pwd)/desktop/marrowgate"
runs="${MG_BENCH_RUNS:-5}"
[ "$runs" -ge 5 ] || runs=5
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

printf 'save avatarInfo.nickName Kai\nstart title\nwaitsec 20\n' > "$work/title.play"
printf 'start title\nwaitsec 20\n' > "$work/dialog.play"
names=(title dialog)
paths=("$work/title.play" "$work/dialog.play")
for script in "$scripts"/rooms/room[0-9][0-9].play; do
    names+=("$(basename "$script" .play)")
    paths+=("$script")
done

# One run of SCRIPT: "UPDATE_MS DRAW_MS PEAK_KIB", or "failed".
one_run() {
    local line
    line=$(cd "$work" && "$game" --headless --draw --frame-times --script "$1" 2>&1 >/dev/null |
        grep '^frame times:' || true)
    [ -n "$line" ] || { echo failed; return; }
    awk '{ for (i = 1; i <= NF; i++) {
               if ($i == "update") u = $(i + 1); if ($i == "drawing") d = $(i + 1); if ($i == "memory") m = $(i + 1) }
           printf "%s %s %s\n", u, d, m }' <<< "$line"
}

for ((round = 0; round < runs; round++)); do
    for i in "${!names[@]}"; do one_run "${paths[$i]}" >> "$work/${names[$i]}.runs"; done
done

# The median run by total: "UPDATE DRAW TOTAL PEAK_KIB", or "failed" when any run failed.
median_run() {
    if grep -q failed "$1"; then echo failed; return; fi
    awk '{ printf "%s %s %.4f %s\n", $1, $2, $1 + $2, $3 }' "$1" | sort -g -k3 |
        awk '{ line[NR] = $0 } END { print line[int((NR + 1) / 2)] }'
}
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

read -r _ _ title_total title_peak < <(median_run "$work/title.runs")
echo "frame cost, drawn every frame (software renderer, 320 x 480; ms per frame, the median of $runs"
echo "interleaved runs; floor: the idle title, $title_total ms)"
printf '  %-10s %8s %8s %8s %8s %10s\n' "" update drawing total "x title" "peak MiB"
worst_room="" worst=0
for name in "${names[@]}"; do
    result=$(median_run "$work/$name.runs")
    if [ "$result" = failed ]; then
        printf '  %-10s (the script failed)\n' "$name"
        continue
    fi
    read -r update draw total peak <<< "$result"
    ratio=$(awk -v a="$total" -v t="$title_total" 'BEGIN { if (t <= 0) t = 0.0001; printf "%.2f", a / t }')
    printf '  %-10s %8s %8s %8.3f %8s %10s\n' "$name" "$update" "$draw" "$total" "$ratio" "$(mib "$peak")"
    figure rooms "$name frame" "$total" ms "$title_total"
    figure rooms "$name update" "$update" ms
    figure rooms "$name drawing" "$draw" ms
    if [[ "$name" == room* ]] && awk -v a="$total" -v b="$worst" 'BEGIN { exit !(a > b) }'; then
        worst="$total"
        worst_room="$name"
    fi
done
echo "  worst room: $worst_room, $worst ms a frame = $(awk -v w="$worst" -v t="$title_total" \
    'BEGIN { if (t <= 0) t = 0.0001; printf "%.1f", w / t }') x the idle title (aim: no screen above 0.3 ms)"
if [ "$(median_run "$work/dialog.runs")" != failed ]; then
    read -r _ _ dialog_total _ < <(median_run "$work/dialog.runs")
    echo "  first-launch dialog: $dialog_total ms a frame = $(awk -v d="$dialog_total" -v t="$title_total" \
        'BEGIN { if (t <= 0) t = 0.0001; printf "%.1f", d / t }') x the idle title (aim: within 2 x)"
fi

# The peak memory of a whole play-through drawn, against the idle title's: interleaved too, medians.
for ((round = 0; round < runs; round++)); do
    one_run "$scripts/playthrough/normal.play" >> "$work/playthrough.runs"
    one_run "$work/title.play" >> "$work/title-memory.runs"
done
if grep -q failed "$work/playthrough.runs"; then
    echo "  whole play-through: the script failed"
else
    peak=$(awk '{ print $3 }' "$work/playthrough.runs" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    title_only=$(awk '{ print $3 }' "$work/title-memory.runs" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
    echo "  peak resident memory of a whole play-through, drawn: $(mib "$peak") MiB, $(awk -v p="$peak" -v t="$title_only" \
        'BEGIN { printf "%.2f", p / t }') x the idle title's $(mib "$title_only") MiB (median of $runs; aim: at most 40 MiB)"
    figure rooms "play-through peak memory" "$(mib "$peak")" MiB "$(mib "$title_only")"
fi

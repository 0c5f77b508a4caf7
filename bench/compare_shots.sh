#!/usr/bin/env bash
# Runs every play script with two builds of the game and compares the screenshots they write, byte for
# byte (the PNG writer is deterministic, so equal pixels give equal files). For changes to drawing that
# must not change a pixel: bench/compare_shots.sh OLD_GAME NEW_GAME [SCRIPT_DIR]
# A script named *.ja.play plays in Japanese, as CTest runs it; the others in English.
# Besides the scripts' own screenshots, each script is also run with a screenshot after every command
# that follows its start, so the states in between (a zoom, a swipe half done) are compared too.
# Every run is seeded (a script's own seed still wins): a script without one would otherwise draw, say,
# a first launch's random avatar from the clock, and differ between two runs of one game.
set -uo pipefail
old="${1:?usage: compare_shots.sh OLD_GAME NEW_GAME [SCRIPT_DIR]}"
new="${2:?usage: compare_shots.sh OLD_GAME NEW_GAME [SCRIPT_DIR]}"
scripts="${3:-$(dirname "$0")/../tests/scripts}"
scripts="$(cd "$scripts" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

run_all() { # GAME OUT_DIR
    local game out
    game="$(realpath "$1")"
    out="$2"
    (cd "$scripts" && find . -name '*.play' | sort) | while read -r rel; do
        mkdir -p "$out/${rel%.play}"
        echo "$rel"
    done | xargs -P "$(nproc)" -I{} sh -c \
        'd="$1/$(echo "$2" | sed "s/\.play$//")"; lang=en; case "$2" in *.ja.play | *.ja_every.play) lang=ja ;; esac
         cd "$d" && "$3" --headless --draw --seed 1 --lang $lang --script "$4/$2" >/dev/null 2>&1 || echo "$2" >> "$1/failed"' \
        _ "$out" {} "$game" "$scripts"
}

# Copies of the scripts with a screenshot after every command once the game has started.
dense="$work/scripts"
(cd "$scripts" && find . -name '*.play') | while read -r rel; do
    mkdir -p "$dense/$(dirname "$rel")"
    cp "$scripts/$rel" "$dense/$rel"
    awk '{ print } started && $0 !~ /^[[:space:]]*(#|$)/ { printf "screenshot every_%03d.png\n", ++n }
         /^[[:space:]]*start / { started = 1 }' "$scripts/$rel" > "$dense/${rel%.play}_every.play"
done
scripts="$dense"

run_all "$old" "$work/old"
run_all "$new" "$work/new"
same=0
differ=0
(cd "$work/old" && find . -name '*.png' | sort) > "$work/list"
while read -r shot; do
    if cmp -s "$work/old/$shot" "$work/new/$shot"; then
        same=$((same + 1))
    else
        differ=$((differ + 1))
        echo "differs: $shot"
    fi
done < "$work/list"
missing=$( (cd "$work/new" && find . -name '*.png') | sort | comm -3 - "$work/list" | wc -l)
for side in old new; do
    [ -f "$work/$side/failed" ] && echo "scripts that failed with the $side game: $(sort "$work/$side/failed" | tr '\n' ' ')"
done
echo "screenshots: $same identical, $differ different, $missing written by only one game"
[ "$differ" -eq 0 ] && [ "$missing" -eq 0 ]

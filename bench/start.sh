#!/usr/bin/env bash
# What a cold start costs. The bare start is `marrowgate --version` (CPU time, user + system, and wall
# time); its floors are an empty C program and the same empty program linked against every library the
# game names, built here in the run, so the loader's share shows. The first title frame is a headless run
# with drawing, a nickname saved (no first-launch dialog), that ends after the title's first drawn frame;
# its floor is the bare start. Every line runs in turn, round after round (MG_BENCH_RUNS rounds, 11 unless
# set, never fewer), and each figure is the median of its rounds. The nickname is saved once per build
# before the rounds (a save folder of its own), so the rounds time the start and not the script's setup. With OLD_BUILD_DIR, that build's bare
# start and title frame run in the same rounds (old, new, old, new...), for a before/after comparison.
# usage: start.sh BUILD_DIR [OLD_BUILD_DIR]
set -euo pipefail
build="${1:?usage: start.sh BUILD_DIR [OLD_BUILD_DIR]}"
old="${2:-}"
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/figures.sh"
game="$(cd "$build" && pwd)/desktop/marrowgate"
runs="${MG_BENCH_RUNS:-11}"
[ "$runs" -ge 11 ] || runs=11
cc="${CC:-cc}"
if ! command -v "$cc" >/dev/null; then
    echo "start: no C compiler ($cc): the cold start is not measured"
    exit 0
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The timer: starts a program with its output thrown away and prints "CPU_MS WALL_MS MINOR_FAULTS STATUS"
# from the child's own resource usage (microseconds, where the shell's `time` has 10 ms steps).
cat > "$work/timer.c" <<'EOF'
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
extern char** environ;
static double ms(struct timeval t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    struct timespec a, b;
    clock_gettime(CLOCK_MONOTONIC, &a);
    pid_t pid;
    if (posix_spawn(&pid, argv[1], &files, NULL, argv + 1, environ) != 0) return 2;
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid) return 2;
    clock_gettime(CLOCK_MONOTONIC, &b);
    printf("%.3f %.3f %ld %d\n", ms(usage.ru_utime) + ms(usage.ru_stime),
           (b.tv_sec - a.tv_sec) * 1e3 + (b.tv_nsec - a.tv_nsec) / 1e6, usage.ru_minflt,
           WIFEXITED(status) ? WEXITSTATUS(status) : 128);
    return 0;
}
EOF
echo 'int main(void) { return 0; }' > "$work/empty.c"
"$cc" -O2 -o "$work/timer" "$work/timer.c"
"$cc" -O2 -o "$work/empty" "$work/empty.c"
# The libraries the game names itself (what the loader maps before main), in the game's order.
libs=()
while read -r lib; do libs+=("-l:$lib"); done < <(readelf -d "$game" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
    grep -v '^ld-linux')
"$cc" -O2 -o "$work/empty-linked" "$work/empty.c" -Wl,--no-as-needed "${libs[@]}"
printf 'save avatarInfo.nickName Kai\nstart title\nwait 1\n' > "$work/nickname.play"
printf 'start title\nwait 1\n' > "$work/title.play"
# TITLE_COMMAND GAME SAVE_DIR: the title run of GAME, its save folder prepared with the nickname.
title_command() {
    "$1" --headless --save-dir "$2" --script "$work/nickname.play" >/dev/null 2>&1 || true
    echo "$1 --headless --draw --save-dir $2 --script $work/title.play"
}

names=(empty linked version title)
commands=("$work/empty" "$work/empty-linked" "$game --version" "$(title_command "$game" "$work/save")")
if [ -n "$old" ]; then
    old_game="$(cd "$old" && pwd)/desktop/marrowgate"
    names=(empty linked old-version version old-title title)
    commands=("$work/empty" "$work/empty-linked" "$old_game --version" "$game --version"
        "$(title_command "$old_game" "$work/old-save")" "$(title_command "$game" "$work/save")")
fi
for ((round = 0; round < runs; round++)); do
    for i in "${!names[@]}"; do
        # shellcheck disable=SC2086 # the command line is split on purpose
        (cd "$work" && ./timer ${commands[$i]}) >> "$work/${names[$i]}.runs"
    done
done

# The median of column COLUMN of NAME's rounds, or "failed" when a round failed or exited non-zero.
median() {
    if awk '$4 != 0 { bad = 1 } END { exit !bad }' "$work/$1.runs" || [ ! -s "$work/$1.runs" ]; then
        echo failed
        return
    fi
    awk -v c="$2" '{ print $c }' "$work/$1.runs" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

declare -A cpu wall faults
for name in "${names[@]}"; do
    cpu[$name]=$(median "$name" 1)
    wall[$name]=$(median "$name" 2)
    faults[$name]=$(median "$name" 3)
done
echo "cold start (ms, the median of $runs interleaved rounds; CPU is user + system of the process;"
echo "$(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
printf '  %-50s %8s %8s %8s %8s\n' "" CPU wall faults "x floor"
line() { # NAME FIGURE LABEL [FLOOR_NAME]
    local name=$1 figure_name=$2 label=$3 floor=${4:-}
    if [ "${cpu[$name]}" = failed ]; then
        printf '  %-50s (a run failed)\n' "$label"
        return
    fi
    local times=""
    [ -n "$floor" ] && [ "${cpu[$floor]}" != failed ] && times=$(ratio "${cpu[$name]}" "${cpu[$floor]}")
    printf '  %-50s %8s %8s %8s %8s\n' "$label" "${cpu[$name]}" "${wall[$name]}" "${faults[$name]}" "$times"
    if [ -n "$floor" ] && [ "${cpu[$floor]}" != failed ]; then
        figure start "$figure_name CPU" "${cpu[$name]}" ms "${cpu[$floor]}"
        figure start "$figure_name wall" "${wall[$name]}" ms "${wall[$floor]}"
    else
        figure start "$figure_name CPU" "${cpu[$name]}" ms
        figure start "$figure_name wall" "${wall[$name]}" ms
    fi
}
line empty "empty program" "empty program"
line linked "empty program linked like the game" "empty program, the game's ${#libs[@]} libraries" empty
if [ -n "$old" ]; then
    line old-version "old bare start" "bare start, old build (--version)" empty
fi
line version "bare start" "bare start (--version)" empty
if [ -n "$old" ]; then
    line old-title "old first title frame" "first title frame, old build (x its bare start)" old-version
fi
line title "first title frame" "first title frame (x the bare start)" version
echo "  libraries loaded at the bare start: $(ldd "$game" | grep -c '=>')" \
    "(aim: bare start at most 8 ms CPU, first title frame within 1.5 x the bare start)"

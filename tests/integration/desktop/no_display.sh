#!/bin/sh
# Without a display (none named, or one that cannot be reached) and without a driver chosen by the
# player, the game prints one line that says so and how to run headless, and exits non-zero.
set -u
game=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/mg-nodisplay-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
# Libraries loaded while SDL looks for a display leave allocations the leak checker would report.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

check() { # what, then the environment changes for the run
    what=$1
    shift
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_DATA_HOME="$work/data" "$@" \
        "$game" --offline >"$work/out" 2>"$work/err" </dev/null || status=$?
    if [ "$status" -eq 0 ]; then
        echo "$what: exit 0, expected a failure"
        exit 1
    fi
    if [ "$(wc -l <"$work/err")" -ne 1 ] || ! grep -q 'no display found.*--headless --script' "$work/err"; then
        echo "$what: expected one line about the missing display, found:"
        cat "$work/err"
        exit 1
    fi
}

check "no DISPLAY nor WAYLAND_DISPLAY"
check "a DISPLAY nobody serves" DISPLAY=:9999 XAUTHORITY=/nonexistent
echo "both runs stopped with the one line"

#!/usr/bin/env bash
# A play in a read-only save folder: the notice is on screen (the script checks it) and on the terminal.
#   readonly_notice.sh GAME SCRIPT LANG
# Exit 77 when no mount namespace can be made here.
set -u
game=$1 script=$2 lang=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
save=$work/save
mkdir -p "$save"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
"$game" --headless --script "$here/make_save.play" --save-dir "$save" >/dev/null 2>&1 || {
    echo "the first launch failed"
    exit 1
}
play=("$game" --headless --script "$script" --save-dir "$save" --lang "$lang")
# The folder is a read-only bind mount in a mount namespace of the run's own: permission bits would not
# do, since root writes through them and the game makes its folder the player's own (0700) at start.
# Without root, a user namespace gives the run the right to mount.
ns=(unshare -m --propagation private)
[ "$(id -u)" = 0 ] || ns=(unshare -r -m --propagation private)
if ! "${ns[@]}" true 2>/dev/null; then
    echo "no mount namespace for a read-only folder here: skipped"
    exit 77
fi
"${ns[@]}" sh -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1" && shift && exec "$@"' \
    sh "$save" "${play[@]}" >"$work/out" 2>"$work/err"
rc=$?
cat "$work/err"
[ "$rc" = 0 ] || exit 1
want=$(sed -n 's/^expect notice //p' "$script")
if ! grep -qF "$want" "$work/err"; then
    echo "the terminal did not say: $want"
    exit 1
fi
if [ "$(grep -cF "$want" "$work/err")" != 1 ]; then
    echo "the terminal said it more than once: $want"
    exit 1
fi
echo "told on screen and on the terminal: $want"

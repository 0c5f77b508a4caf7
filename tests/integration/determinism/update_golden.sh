#!/usr/bin/env bash
# update_golden.sh MARROWGATE: writes the golden traces of both play-throughs anew from this build.
# Only for a change meant to alter what the game does or shows; commit them with the reason.
set -eu
game=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
scripts=$(cd "$here/../../scripts/playthrough" && pwd)
for mode in normal timeattack; do
  work=$(mktemp -d)
  (cd "$work" && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$game" --headless --script "$scripts/$mode.play" \
    --trace-scene >"$here/golden/$mode.trace")
  rm -rf "$work"
  echo "$mode: $(wc -l <"$here/golden/$mode.trace") lines, sha256 $(sha256sum <"$here/golden/$mode.trace" | cut -d' ' -f1)"
done

#!/usr/bin/env bash
# Takes the screenshot set: every screen (the play scripts beside this file; those in online/ against
# a game server of their own) and every room, in English and Japanese, into OUT/en and OUT/ja, and
# puts them on sheets (OUT/sheet_en.png, OUT/sheet_ja.png, OUT/pairs/) to check both at a glance.
# usage: run.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
game="$build/desktop/marrowgate"
[ -x "$game" ] || { echo "no game at $game: build first" >&2; exit 1; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# One script per room: just after it has faded in.
for n in $(seq 0 25); do
  printf 'seed 1\nunlock 25\nstart room %d\nuntil state 1 3\nwaitsec 0.5\nscreenshot room%02d.png\n' \
    "$n" "$((n + 1))" >"$scratch/room$(printf %02d $((n + 1))).play"
done
failed=0
for lang in en ja; do
  mkdir -p "$out/$lang"
  for script in "$here"/*.play "$scratch"/*.play; do
    if ! (cd "$out/$lang" && "$game" --headless --lang "$lang" --script "$script" >/dev/null 2>"$scratch/log"); then
      echo "screenshots: $(basename "$script") failed in $lang:" >&2
      cat "$scratch/log" >&2
      failed=1
    fi
  done
done
# Screens that need the game server: each script against a server of its own.
server="$build/server/marrowgate-server"
online="$here/../../tests/integration/online"
if [ -x "$server" ]; then
  for lang in en ja; do
    for script in "$here"/online/*.play; do
      if ! (cd "$out/$lang" && MG_SCRIPT_LANG=$lang sh "$online/run_online_script.sh" "$server" "$game" \
        "$script" "$online/scripts/make_player.play.in" >"$scratch/log" 2>&1); then
        echo "screenshots: online $(basename "$script") failed in $lang:" >&2
        cat "$scratch/log" >&2
        failed=1
      fi
    done
  done
else
  echo "screenshots: no game server at $server, online screens left out" >&2
fi
python3 "$here/contact_sheet.py" "$out"
echo "screenshots in $out/en and $out/ja: $(ls "$out/en" | wc -l) and $(ls "$out/ja" | wc -l) pictures"
exit $failed

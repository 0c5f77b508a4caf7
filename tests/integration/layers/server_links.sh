#!/usr/bin/env bash
# Fails when the server binary needs a library of the game's engine side (SDL, Box2D, curl).
set -u
binary=$1
command -v readelf >/dev/null || { echo "readelf is missing: skipped"; exit 77; }
needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || { echo "no dynamic section read from $binary"; exit 1; }
bad=$(grep -iE '^lib(sdl2|box2d|curl)' <<<"$needed")
if [ -n "$bad" ]; then
  echo "the server links engine libraries:"; echo "$bad"; exit 1
fi
echo "server needs: $(tr '\n' ' ' <<<"$needed")"

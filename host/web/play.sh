#!/usr/bin/env bash
# make play-web: the game server with its HTTP side serving the web game, until Ctrl+C.
#   host/web/play.sh BUILD_DIR PAGE_DIR
# MG_WEB_LISTEN sets the HTTP address (default 127.0.0.1:8080, this machine only); give it
# 0.0.0.0:8080 to let a phone on the same network open the page.
set -euo pipefail
build="${1:?usage: play.sh BUILD_DIR PAGE_DIR}"
page="$(cd "${2:?usage: play.sh BUILD_DIR PAGE_DIR}" && pwd)"
root="$(cd "$(dirname "$0")/../.." && pwd)"
listen="${MG_WEB_LISTEN:-127.0.0.1:8080}"
data="${XDG_DATA_HOME:-$HOME/.local/share}/marrowgate"
mkdir -p "$data"

host="${listen%:*}"
port="${listen##*:}"
echo "The web game: http://$host:$port/"
if [ "$host" = "0.0.0.0" ]; then
  for address in $(hostname -I 2>/dev/null); do
    case "$address" in *:*) ;; *) echo "  on a phone on this network: http://$address:$port/" ;; esac
  done
fi
exec "$build/server/marrowgate-server" --listen 127.0.0.1:10005 --db "$data/server.db" \
  --content-dir "$root/server/content" --http-listen "$listen" --web-dir "$page"

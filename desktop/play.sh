#!/usr/bin/env bash
# Starts the desktop game from a build folder. When the game server is built and nothing listens on
# its loopback port yet, it is started beside the game and stopped when the game exits.
set -euo pipefail
build="${1:?usage: play.sh BUILD_DIR [game options...]}"
shift
game="$build/desktop/marrowgate"
server="$build/server/marrowgate-server"
port=10005

listening() {
    # A connection that succeeds means a server is already there.
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null
}

server_pid=""
stop_server() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
}
trap stop_server EXIT INT TERM

if [ -x "$server" ] && ! listening; then
    data="${XDG_DATA_HOME:-$HOME/.local/share}/marrowgate"
    mkdir -p "$data"
    content="$(cd "$(dirname "$0")/.." && pwd)/server/content"
    "$server" --listen "127.0.0.1:$port" --db "$data/server.db" --content-dir "$content" --quiet &
    server_pid=$!
    # Give it a moment to bind before the game's first connection attempt.
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        listening && break
        sleep 0.1
    done
fi

status=0
"$game" "$@" || status=$?
exit "$status"

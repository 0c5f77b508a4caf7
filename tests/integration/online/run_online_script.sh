#!/bin/sh
# Runs one play script against its own game server:
#   run_online_script.sh SERVER GAME SCRIPT MAKE_PLAYER_SCRIPT
# In the script, @PORT@ is the server's port and {NAME} that player's friend ID (for `type {NAME}`);
# in MAKE_PLAYER_SCRIPT, @NAME@ is the nickname the new player types.
# The script's header lines steer the run:
#   # player NAME [BEST_TIME [COINS]]  another player, made first by a game run of its own (its own
#                                      save directory), then given a best time and coins
#   # as NAME                          the run continues that player's save (same account)
#   # server down                      the server is stopped before the run: nothing answers
#   # db SQL = VALUE                   after the run, the server's database must answer VALUE
# Exit 77 (skipped) without the sqlite3 program, which reads the database. MG_SCRIPT_LANG, when set,
# is the language of the script's run (--lang).
set -eu
server=$1 game=$2 script=$3 make_player=$4
command -v sqlite3 >/dev/null 2>&1 || { echo "sqlite3 not found: skipped"; exit 77; }

work=$(mktemp -d "${TMPDIR:-/tmp}/mg-online-XXXXXX")
pid=
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The log exists before the server starts, so reading it for the port never races the redirection.
: >"$work/server.log"
"$server" --listen 127.0.0.1:0 --db "$work/game.db" --content-dir "$work/no-content" \
    --http-listen 127.0.0.1:0 --idle-timeout 1 >"$work/server.log" 2>&1 &
pid=$!
port=
for _ in $(seq 1 100); do
    port=$(sed -n 's/^marrowgate-server: listening on 127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$work/server.log")
    [ -n "$port" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
done
[ -n "$port" ] || { echo "server did not start:"; cat "$work/server.log"; exit 1; }
export MARROWGATE_SERVER="127.0.0.1:$port"

db() { sqlite3 -batch -noheader "$work/game.db" "$1"; }

# Players first: each one a first launch of the game that types its nickname.
substitutions="s/@PORT@/$port/"
n=0
sed -n 's/^# player //p' "$script" >"$work/players"
while read -r name best coins; do
    n=$((n + 1))
    sed "s/@PORT@/$port/; s/@NAME@/$name/" "$make_player" >"$work/player$n.play"
    "$game" --headless --script "$work/player$n.play" \
        --save-dir "$work/save-player$n" || { echo "making player $name failed"; exit 1; }
    id=$(db "SELECT friend_id FROM players WHERE nickname = '$name';")
    [ -n "$id" ] || { echo "player $name has no friend ID"; exit 1; }
    if [ -n "${best:-}" ]; then
        db "UPDATE players SET best_time = $best, best_time_seq = $n, first_time = $best,
            coins = ${coins:-0}, coins_seq = $n WHERE friend_id = '$id';"
    fi
    substitutions="$substitutions; s/{$name}/$id/g"
done <"$work/players"

save="$work/save"
as=$(sed -n 's/^# as //p' "$script")
if [ -n "$as" ]; then
    i=$(grep -n "^$as\( \|\$\)" "$work/players" | cut -d: -f1)
    [ -n "$i" ] || { echo "no player $as"; exit 1; }
    save="$work/save-player$i"
fi
if grep -q '^# server down' "$script"; then
    kill "$pid"; wait "$pid" 2>/dev/null || true; pid=
fi

sed "$substitutions" "$script" >"$work/run.play"
status=0
"$game" --headless --strict-art --script "$work/run.play" \
    --save-dir "$save" ${MG_SCRIPT_LANG:+--lang "$MG_SCRIPT_LANG"} || status=$?
if [ "$status" -ne 0 ]; then
    echo "script failed ($status); server log:"
    cat "$work/server.log"
    exit "$status"
fi

[ -z "$pid" ] && exit 0
sed -n 's/^# db //p' "$script" | while IFS= read -r line; do
    query=${line% = *}
    want=${line##* = }
    got=$(db "$query")
    if [ "$got" != "$want" ]; then
        echo "$script: database: $query gave \"$got\", expected \"$want\""
        exit 1
    fi
done

#!/usr/bin/env bash
# One network-fault case against real processes on a test network of network namespaces: two game
# servers, a PostgreSQL primary with a synchronous streaming standby, and a client host, linked by a
# bridge in a namespace of its own. Partitions are nftables rules on that bridge; delay and jitter are
# vde's wirefilter spliced into one host's link. Every name carries this run's id, so cases run side
# by side; everything is torn down on every way out.
#   netfaults.sh CASE SERVER LOAD CHECK CONTENT_DIR
#   CASE: db-partition | db-delay | db-loss | failover | host-loss | client-partition
# Exit 0: nothing acknowledged was lost; 77: namespaces cannot be made here (says why).
set -u
CASE=$1 SERVER=$2 LOAD=$3 CHECK=$4 CONTENT=$5

skip() {
  echo "netfaults: skipped: $*"
  exit 77
}
[ "$(id -u)" = 0 ] || skip "needs root to make network namespaces"
for tool in ip nft vde_switch wirefilter runuser setsid; do
  command -v "$tool" >/dev/null || skip "no $tool (make deps installs iproute2, nftables, vde2)"
done
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -n "$PGBIN" ] && [ -x "$PGBIN/initdb" ] || skip "no PostgreSQL server (make deps)"
id postgres >/dev/null 2>&1 || skip "no \"postgres\" user to run PostgreSQL as"

RUN="mgnf$$"
# A run killed outright (a ctest time-out) leaves its namespaces: clear those whose run is gone.
for stale in $(ip netns list 2>/dev/null | awk '/^mgnf[0-9]+-/ { print $1 }'); do
  owner=${stale%%-*}
  kill -0 "${owner#mgnf}" 2>/dev/null && continue
  pids=$(ip netns pids "$stale" 2>/dev/null)
  [ -n "$pids" ] && kill -9 $pids 2>/dev/null
  ip netns delete "$stale" 2>/dev/null
done
TMP=$(mktemp -d /tmp/mg-netfaults-XXXXXX)
chmod 755 "$TMP"
NAMESPACES=()
cleanup() {
  local code=$? ns pids
  trap - EXIT INT TERM
  for ns in "${NAMESPACES[@]}"; do
    pids=$(ip netns pids "$ns" 2>/dev/null)
    [ -n "$pids" ] && kill -9 $pids 2>/dev/null
  done
  for ns in "${NAMESPACES[@]}"; do ip netns delete "$ns" 2>/dev/null; done
  if [ "$code" -ne 0 ] && [ "$code" -ne 77 ]; then
    for f in "$TMP"/*.log "$TMP"/pg?/server.log; do
      echo "---- $(basename "$f") (last lines)"
      tail -n 15 "$f"
    done
  fi
  [ -n "${NETFAULTS_KEEP:-}" ] && echo "netfaults: kept $TMP" || rm -rf "$TMP"
  exit "$code"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
  echo "netfaults $CASE: FAILED: $*"
  exit 1
}
now_ms() { date +%s%3N; }
# Polls a command until it succeeds: wait_for SECONDS WHAT COMMAND...
wait_for() {
  local limit=$1 what=$2 end
  shift 2
  end=$(($(now_ms) + limit * 1000))
  until "$@"; do
    [ "$(now_ms)" -lt "$end" ] || fail "no $what within ${limit}s"
    sleep 0.1
  done
}

# The test network: a private range that exists only inside these namespaces.
NET=10.199.0
PG1=$NET.11 PG2=$NET.12 GA=$NET.21 GB=$NET.22 CL=$NET.31
ns() { echo "$RUN-$1"; }
SW=$(ns sw)
in_ns() {
  local host=$1
  shift
  ip netns exec "$(ns "$host")" "$@"
}
add_ns() {
  ip netns add "$1" 2>/dev/null || return 1
  NAMESPACES+=("$1")
  ip -n "$1" link set lo up
}
add_ns "$SW" || skip "cannot make network namespaces (ip netns add failed)"
ip -n "$SW" link add br0 type bridge && ip -n "$SW" link set br0 up || fail "no bridge"
add_host() {
  local host=$1 address=$2
  add_ns "$(ns "$host")" || fail "cannot make namespace for $host"
  ip -n "$SW" link add "p-$host" type veth peer name eth0 netns "$(ns "$host")" || fail "no link for $host"
  ip -n "$SW" link set "p-$host" master br0 up
  ip -n "$(ns "$host")" addr add "$address/24" dev eth0
  ip -n "$(ns "$host")" link set eth0 up
}
add_host pg1 $PG1
add_host pg2 $PG2
add_host ga $GA
add_host gb $GB
add_host cl $CL
nft_sw() { ip netns exec "$SW" nft "$@"; }
nft_sw add table bridge faults || skip "nftables cannot filter a bridge here"
nft_sw add chain bridge faults forward '{ type filter hook forward priority 0; policy accept; }'

# Cuts the link between host address A and the addresses B (a set "{ x, y }"), both ways, on the
# bridge: packets vanish silently, as on a real partition. heal undoes every cut.
partition() {
  nft_sw add rule bridge faults forward ip saddr "$1" ip daddr "$2" drop
  nft_sw add rule bridge faults forward ip saddr "$2" ip daddr "$1" drop
}
heal() { nft_sw flush chain bridge faults forward; }

# Delay and jitter on one host's link: its port moves to a bridge of its own with tap A; vde_switch
# on A and wirefilter between it and tap B, which joins the network's bridge.
delay_link() {
  local host=$1 delay=$2 a="ta-$1" b="tb-$1"
  ip -n "$SW" tuntap add mode tap name "$a" && ip -n "$SW" tuntap add mode tap name "$b" || fail "no tap devices"
  ip -n "$SW" link add "bd-$host" type bridge
  for dev in "$a" "$b" "bd-$host"; do ip -n "$SW" link set "$dev" up; done
  ip netns exec "$SW" vde_switch --daemon --hub --tap "$a" --sock "$TMP/vde-$host" </dev/null \
    >"$TMP/vde-$host.log" 2>&1 || fail "vde_switch did not start"
  wait_for 10 "vde_switch socket" test -e "$TMP/vde-$host/ctl"
  ip netns exec "$SW" setsid -f sh -c "sleep infinity | wirefilter -v $TMP/vde-$host:tap://$b -d $delay" \
    </dev/null >"$TMP/wirefilter-$host.log" 2>&1
  wait_for 10 "wirefilter on $b" sh -c "! ip -n $SW link show $b | grep -q NO-CARRIER"
  ip -n "$SW" link set "$b" master br0
  ip -n "$SW" link set "$a" master "bd-$host"
  ip -n "$SW" link set "p-$host" nomaster
  ip -n "$SW" link set "p-$host" master "bd-$host"
}

# PostgreSQL: the primary streams to a synchronous standby, so a commit is acknowledged only once
# the standby has it. The standby is started without synchronous_standby_names, so that once
# promoted it does not wait for a standby of its own.
pg() {
  local host=$1 tool=$2
  shift 2
  in_ns "$host" runuser -u postgres -- "$PGBIN/$tool" "$@" >>"$TMP/pg-tools.log" 2>&1
}
psql_on() { in_ns "$1" "$PGBIN/psql" -h "$TMP/$1" -p 5432 -U marrowgate -d "$2" -XAtqc "$3" 2>>"$TMP/pg-tools.log"; }
PGOPTS="-c fsync=off -c wal_level=replica -c max_wal_senders=4 -c hot_standby=on -c max_connections=60"
mkdir -p "$TMP/pg1" "$TMP/pg2" && chown postgres "$TMP/pg1" "$TMP/pg2"
pg pg1 initdb -D "$TMP/pg1/data" -A trust -U marrowgate -E UTF8 --locale=C --no-sync || fail "initdb failed"
printf 'host all all %s.0/24 trust\nhost replication all %s.0/24 trust\n' $NET $NET >>"$TMP/pg1/data/pg_hba.conf"
pg pg1 pg_ctl -D "$TMP/pg1/data" -l "$TMP/pg1/server.log" -w -t 60 \
  -o "-k $TMP/pg1 -p 5432 -c listen_addresses=$PG1 $PGOPTS -c synchronous_standby_names='*'" start ||
  fail "the primary did not start"
pg pg2 pg_basebackup -h $PG1 -p 5432 -U marrowgate -D "$TMP/pg2/data" -R -X stream -c fast --no-sync ||
  fail "pg_basebackup failed"
pg pg2 pg_ctl -D "$TMP/pg2/data" -l "$TMP/pg2/server.log" -w -t 60 -o "-k $TMP/pg2 -p 5432 -c listen_addresses=$PG2 $PGOPTS" start ||
  fail "the standby did not start"
synchronous() { [ "$(psql_on pg1 postgres "SELECT count(*) FROM pg_stat_replication WHERE sync_state = 'sync'")" = 1 ]; }
wait_for 30 "synchronous standby" synchronous
psql_on pg1 postgres "CREATE DATABASE game" || fail "cannot create the database"

# The servers name both database hosts; they keep to the one that takes writes.
DB="host=$PG1,$PG2 port=5432 user=marrowgate dbname=game"
start_server() {
  local host=$1 address=$2
  in_ns "$host" "$SERVER" --listen "$address:10005" --http-listen "$address:10080" --content-dir "$CONTENT" \
    --db "$DB" </dev/null >"$TMP/$host.log" 2>&1 &
}
start_server ga $GA
start_server gb $GB
wait_for 30 "game server on $GA" grep -q "HTTP on" "$TMP/ga.log"
wait_for 30 "game server on $GB" grep -q "HTTP on" "$TMP/gb.log"

LOG=$TMP/client.log
in_ns cl "$LOAD" load --servers "$GA:10005,$GB:10005" --log "$LOG" --stop-file "$TMP/stop" --workers 6 \
  --seconds 150 --timeout-ms 10000 </dev/null >"$TMP/load.log" 2>&1 &
LOADPID=$!
# count [SINCE_MS] [SERVER] [OUTCOME] [KIND]: log lines of requests started since then
count() {
  awk -v t="${1:-0}" -v s="${2:-}" -v o="${3:-}" -v k="${4:-}" \
    '$1 >= t && (s == "" || $4 == s) && (o == "" || $6 == o) && (k == "" || $5 == k)' "$LOG" 2>/dev/null | wc -l
}
at_least() { [ "$(count "$2" "$3" "$4" "${5:-}")" -ge "$1" ]; }
# mean time of acknowledged requests started in [FROM, TO)
mean_ms() {
  awk -v f="$1" -v t="$2" '$1 >= f && $1 < t && $6 == "ok" { n++; s += $2 - $1 } END { print n ? int(s / n) : 0 }' "$LOG"
}
# the first acknowledged request to SERVER started at or after T: its end, in ms
first_ack() { awk -v t="$1" -v s="$2" '$1 >= t && $4 == s && $6 == "ok" { print $2; exit }' "$LOG"; }
probe() { in_ns cl "$LOAD" probe "$1:10080" "$2" "$3"; }

START=$(now_ms)
wait_for 60 "traffic before the fault" at_least 20 "$START" "" ok score
FIGURES=""
case "$CASE" in
db-partition)
  TRIED="game server $GA cut off from both database hosts, then the link healed"
  CUT=$(now_ms)
  partition $GA "{ $PG1, $PG2 }"
  HEALTH503=$(probe $GA 503 30000) || fail "/health on the cut-off server never said 503"
  wait_for 30 "requests to the cut-off server told failed" at_least 3 "$CUT" "$GA:10005" failed
  wait_for 30 "requests served by the other server meanwhile" at_least 5 "$CUT" "$GB:10005" ok
  HEAL=$(now_ms)
  heal
  HEALTH200=$(probe $GA 200 60000) || fail "/health on the healed server never said 200 again"
  wait_for 60 "requests served by the healed server" at_least 5 "$HEAL" "$GA:10005" ok
  UNANSWERED=$(awk -v f="$CUT" -v t="$HEAL" -v s="$GA:10005" '$1 >= f && $1 < t && $4 == s && $6 == "unknown"' "$LOG" | wc -l)
  SLOWEST=$(awk -v f="$CUT" -v t="$HEAL" -v s="$GA:10005" '$1 >= f && $2 < t && $4 == s && $6 == "failed" { d = $2 - $1; if (d > m) m = d } END { print m + 0 }' "$LOG")
  [ "$UNANSWERED" -eq 0 ] || fail "$UNANSWERED requests to the cut-off server got no answer before the client gave up"
  FIGURES="503 after ${HEALTH503} ms, failures told within ${SLOWEST} ms, 200 again ${HEALTH200} ms after healing"
  ;;
db-delay)
  TRIED="200 ms +/- 50 ms each way on the primary's link (both servers' queries and the replication)"
  delay_link pg1 200+50
  SLOW=$(now_ms)
  wait_for 90 "requests served through the delay" at_least 30 "$SLOW" "" ok
  END=$(now_ms)
  BAD=$(($(count "$SLOW" "" failed) + $(count "$SLOW" "" unknown)))
  [ "$BAD" -eq 0 ] || fail "$BAD requests failed under delay alone"
  FIGURES="mean acknowledged request $(mean_ms "$START" "$SLOW") ms before, $(mean_ms "$SLOW" "$END") ms with the delay"
  ;;
db-loss)
  TRIED="5% of packets lost each way on the primary's link (both servers' queries and the replication)"
  LOSSY=$(now_ms)
  nft_sw add rule bridge faults forward ip saddr $PG1 numgen random mod 100 '< 5' drop
  nft_sw add rule bridge faults forward ip daddr $PG1 numgen random mod 100 '< 5' drop
  wait_for 90 "requests served through the loss" at_least 100 "$LOSSY" "" ok
  END=$(now_ms)
  FIGURES="mean acknowledged request $(mean_ms "$START" "$LOSSY") ms before, $(mean_ms "$LOSSY" "$END") ms with the loss; $(count "$LOSSY" "" failed) told failed"
  ;;
failover | host-loss)
  TRIED="the primary killed (every process on its host), the standby promoted"
  KILL=$(now_ms)
  if [ "$CASE" = host-loss ]; then
    # The primary's machine gone at once: no reset, no FIN, its address silent.
    TRIED="the primary's host cut off and killed, silently (no resets), the standby promoted"
    partition $PG1 "{ $GA, $GB, $PG2, $CL }"
  fi
  PRIMARY_PIDS=$(ip netns pids "$(ns pg1)")
  [ -n "$PRIMARY_PIDS" ] || fail "no primary running"
  kill -9 $PRIMARY_PIDS
  probe $GA 503 30000 >/dev/null || fail "$GA never noticed the primary gone"
  probe $GB 503 30000 >/dev/null || fail "$GB never noticed the primary gone"
  pg pg2 pg_ctl -D "$TMP/pg2/data" -w -t 60 promote || fail "promotion failed"
  PROMOTED=$(now_ms)
  wait_for 60 "$GA following the new primary" at_least 1 "$PROMOTED" "$GA:10005" ok
  wait_for 60 "$GB following the new primary" at_least 1 "$PROMOTED" "$GB:10005" ok
  wait_for 60 "traffic on the new primary" at_least 20 "$PROMOTED" "" ok
  FOLLOW_A=$(($(first_ack "$PROMOTED" "$GA:10005") - PROMOTED))
  FOLLOW_B=$(($(first_ack "$PROMOTED" "$GB:10005") - PROMOTED))
  FAILOVER=$((PROMOTED - KILL + (FOLLOW_A > FOLLOW_B ? FOLLOW_A : FOLLOW_B)))
  FIGURES="failover $FAILOVER ms from the kill to both servers serving: writes failed for $((PROMOTED - KILL)) ms until the promotion; servers served again $FOLLOW_A ms and $FOLLOW_B ms after it"
  # A server follows with its next request's reconnect: within the connect time-out (5 s) of the
  # promotion, plus one database time-out for a request already waiting.
  [ "$FOLLOW_A" -le 15000 ] && [ "$FOLLOW_B" -le 15000 ] || fail "servers slow to follow: $FIGURES"
  ;;
client-partition)
  TRIED="the client host cut off from game server $GA while requests were in flight, then the link healed"
  CUT=$(now_ms)
  partition $CL $GA
  wait_for 60 "requests to the cut-off server left unanswered" at_least 2 "$CUT" "$GA:10005" unknown
  wait_for 30 "requests served by the other server meanwhile" at_least 5 "$CUT" "$GB:10005" ok
  HEAL=$(now_ms)
  heal
  wait_for 60 "requests served by the healed server" at_least 5 "$HEAL" "$GA:10005" ok
  FIGURES="$(count "$CUT" "$GA:10005" unknown) requests unanswered while cut off"
  ;;
*) fail "unknown case" ;;
esac

touch "$TMP/stop"
wait_for 30 "load client to stop" sh -c "! kill -0 $LOADPID 2>/dev/null"
PRIMARY=pg1
case "$CASE" in failover | host-loss) PRIMARY=pg2 ;; esac
echo "netfaults $CASE: tried: $TRIED"
echo "netfaults $CASE: $FIGURES"
in_ns $PRIMARY "$CHECK" --db "host=$TMP/$PRIMARY port=5432 user=marrowgate dbname=game" --log "$LOG" ||
  fail "the checker found losses"
echo "netfaults $CASE: passed"

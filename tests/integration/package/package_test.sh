#!/bin/sh
# package_test.sh BUILD_DIR SCRIPT: builds the .debs of BUILD_DIR with CPack (the game, its data,
# the server), checks each one's metadata and files, verifies the service unit, then, from the
# unpacked packages and outside the build, runs the game on SCRIPT and starts the server with the
# packaged config (its paths moved into the unpacked root) and asks it for its page, /health,
# /metrics and the game port. Exit 77 (skipped) where the Debian packaging tools are missing.
set -eu
build=$1 script=$2
here=$(cd "$(dirname "$0")" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps python3 timeout; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/mg-package-XXXXXX")
server_pid=
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
fail() { echo "FAIL: $*"; exit 1; }
# Every outside tool runs under a time limit, so that one that hangs fails its own step.
limit() { timeout 120 "$@"; }

(cd "$build" && limit cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
version=$("$build/desktop/marrowgate" --version)
version=${version#marrowgate }
game=$work/out/marrowgate_${version}_$(dpkg --print-architecture).deb
data=$work/out/marrowgate-data_${version}_all.deb
server=$work/out/marrowgate-server_${version}_$(dpkg --print-architecture).deb
for deb in "$game" "$data" "$server"; do
    [ -f "$deb" ] || fail "no $(basename "$deb") made: $(ls "$work/out")"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$(basename "$deb") is not version $version"
    [ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "$(basename "$deb") is not in games"
    dpkg-deb -f "$deb" Description | sed -n 2p | grep -q . || fail "$(basename "$deb") has no extended description"
done

# Each package needs only what its own files need.
game_depends=$(dpkg-deb -f "$game" Depends)
for need in marrowgate-data libsdl2 libsdl2-mixer libsdl2-image libsdl2-ttf libbox2d libcurl libtinyxml2 fonts-liberation2; do
    echo "$game_depends" | grep -q "$need" || fail "the game's Depends lacks $need: $game_depends"
done
# (libssl is the game's too: its connection to the server may be TLS.)
for only_server in libpq libsqlite3 libsystemd; do
    echo "$game_depends" | grep -q "$only_server" && fail "the game depends on $only_server: $game_depends"
done
server_depends=$(dpkg-deb -f "$server" Depends)
for need in adduser libsqlite3 libpq libssl libsystemd; do
    echo "$server_depends" | grep -q "$need" || fail "the server's Depends lacks $need: $server_depends"
done
for only_game in libsdl2 libbox2d fonts-; do
    echo "$server_depends" | grep -q "$only_game" && fail "the server depends on $only_game: $server_depends"
done
[ "$(dpkg-deb -f "$data" Architecture)" = all ] || fail "the data package is not architecture all"
[ -z "$(dpkg-deb -f "$data" Depends)" ] || fail "the data package depends on $(dpkg-deb -f "$data" Depends)"

id=jp.co.brindlecor.Marrowgate
check_files() { # DEB FILE...: the package holds each FILE and no other package's files
    deb=$1; shift
    listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
    for f in "$@"; do
        echo "$listing" | grep -qx "\./$f" || fail "$(basename "$deb") lacks $f"
    done
}
check_files "$game" usr/games/marrowgate usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
    usr/share/icons/hicolor/48x48/apps/$id.png usr/share/icons/hicolor/256x256/apps/$id.png \
    usr/share/man/man6/marrowgate.6.gz usr/share/doc/marrowgate/copyright usr/share/doc/marrowgate/changelog.gz
check_files "$data" usr/share/marrowgate/assets/atlas_rects.txt usr/share/marrowgate/assets/strings/en.txt \
    usr/share/marrowgate/screenshots/title.png usr/share/doc/marrowgate-data/copyright
check_files "$server" usr/games/marrowgate-server usr/share/marrowgate/server-content/ad_info/ \
    lib/systemd/system/marrowgate-server.service etc/marrowgate/server.conf \
    usr/share/man/man6/marrowgate-server.6.gz usr/share/doc/marrowgate-server/copyright \
    usr/share/lintian/overrides/marrowgate-server
dpkg-deb -c "$game" | grep -q "marrowgate-server\|assets/" && fail "the game package holds the server's or the data's files"
dpkg-deb -c "$server" | grep -q "usr/games/marrowgate$\|assets/" && fail "the server package holds the game's files"
mkdir "$work/control"
dpkg-deb -e "$server" "$work/control"
grep -qx /etc/marrowgate/server.conf "$work/control/conffiles" || fail "server.conf is not a conffile"
for script_name in postinst prerm postrm; do
    [ -x "$work/control/$script_name" ] || fail "the server package has no $script_name"
    sh -n "$work/control/$script_name" || fail "$script_name: syntax"
done
grep -q "adduser --system" "$work/control/postinst" || fail "postinst makes no system user"

# lintian's errors and warnings (this build's flags are not the release's, so its hardening notes,
# which are only informational, are not asked about here; make package checks those), and overrides
# left over.
if command -v lintian >/dev/null 2>&1; then
    limit lintian -I --pedantic "$game" "$data" "$server" >"$work/lintian.log" 2>&1 || true
    grep -E '^(E|W): ' "$work/lintian.log" && fail "lintian reports errors or warnings"
    # The page's overrides go in only with the page, and each one still matches its tag.
    grep -E 'unused-override' "$work/lintian.log" && fail "lintian overrides that match nothing"
else
    echo "lintian not found: the packages are not linted"
fi

root="$work/root"
for deb in "$game" "$data" "$server"; do dpkg-deb -x "$deb" "$root"; done
if command -v desktop-file-validate >/dev/null 2>&1; then
    limit desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop entry"
else
    echo "desktop-file-validate not found: desktop entry not validated"
fi
if command -v appstreamcli >/dev/null 2>&1; then
    limit appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo"
else
    echo "appstreamcli not found: metainfo not validated"
fi
server_version=$("$root/usr/games/marrowgate-server" --version)
[ "$version" = "${server_version#marrowgate-server }" ] || fail "versions differ: $version / $server_version"

# The unit as systemd reads it, its program moved to the unpacked one.
unit="$work/unit/marrowgate-server.service"
mkdir "$work/unit"
sed "s|/usr/games/marrowgate-server|$root/usr/games/marrowgate-server|; s|/etc/marrowgate|$root/etc/marrowgate|" \
    "$root/lib/systemd/system/marrowgate-server.service" >"$unit"
for key in Type=notify User=marrowgate StateDirectory=marrowgate ProtectSystem=strict ProtectHome=yes \
           NoNewPrivileges=yes PrivateTmp=yes SystemCallFilter=@system-service Restart=on-failure; do
    grep -qx "$key" "$unit" || fail "the unit lacks $key"
done
if command -v systemd-analyze >/dev/null 2>&1; then
    # --man=no: the manual page is in the unpacked root, not installed here.
    limit systemd-analyze verify --man=no "$unit" >"$work/verify.log" 2>&1 || { cat "$work/verify.log"; fail "systemd-analyze verify"; }
    [ -s "$work/verify.log" ] && { cat "$work/verify.log"; fail "systemd-analyze verify warns"; }
else
    echo "systemd-analyze not found: the unit is not verified"
fi

# The unpacked game, started from an unrelated folder, finds everything beside its own binary.
mkdir "$work/run"
cd "$work/run"
limit "$root/usr/games/marrowgate" --headless --script "$script" || fail "the installed game failed its script"
[ -s installed.png ] || fail "no screenshot from the installed game"

# The server on the packaged config, with its paths in the unpacked root and free ports.
mkdir "$work/state"
sed "s|/usr/share/|$root/usr/share/|; s|/var/lib/marrowgate|$work/state|; s|:10005$|:0|; s|:10080$|:0|" \
    "$root/etc/marrowgate/server.conf" >"$work/test.conf"
"$root/usr/games/marrowgate-server" --config "$work/test.conf" 2>"$work/server.log" &
server_pid=$!
port= http_port=
for i in $(seq 1 600); do
    port=$(sed -n 's/^marrowgate-server: listening on 127\.0\.0\.1:\([0-9]*\),.*/\1/p' "$work/server.log")
    http_port=$(sed -n 's/^marrowgate-server: HTTP on 127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$work/server.log")
    [ -n "$port" ] && [ -n "$http_port" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$port" ] && [ -n "$http_port" ] || { cat "$work/server.log"; fail "the packaged server did not start"; }
probe() { python3 "$here/probe.py" "$@"; }
[ "$(probe game "$port")" = accept ] || fail "no accept frame on the game port"
[ "$(probe http "$http_port" /health | cut -d' ' -f1)" = 200 ] || fail "/health"
[ "$(probe http "$http_port" /fernwild/ad_info/marrowgate_ad_en.plist | cut -d' ' -f1)" = 200 ] ||
    fail "the packaged content is not served"
web=$root/usr/share/marrowgate/web
if [ -d "$web" ]; then
    [ "$(probe http "$http_port" /)" = "200 $(wc -c <"$web/index.html")" ] || fail "the packaged page is not served"
    # Every file of the page, whole: the hashed code, data and fonts that index.html names.
    for file in "$web"/*; do
        name=$(basename "$file")
        case $name in *.gz) continue ;; esac
        answer=$(probe http "$http_port" "/$name")
        [ "$answer" = "200 $(wc -c <"$file")" ] || fail "the packaged page's $name answered $answer"
    done
else
    echo "the web game was not built (make web) when the package was made: no page to serve"
fi
metrics=$(probe http "$http_port" /metrics | cut -d' ' -f1)
case $metrics in
    200) ;;
    404) echo "this server has no /metrics" ;;
    *) fail "/metrics answered $metrics" ;;
esac
[ -f "$work/state/marrowgate-server.db" ] || fail "the database is not in the state folder"
kill "$server_pid"
for i in $(seq 1 600); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$server_pid" 2>/dev/null && { cat "$work/server.log"; fail "the server did not stop on SIGTERM"; }
wait "$server_pid" || fail "the server did not stop cleanly"
server_pid=
echo "packages $(cd "$work/out" && ls *.deb | tr '\n' ' '): installed and ran"

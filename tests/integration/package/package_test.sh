#!/bin/sh
# package_test.sh BUILD_DIR SCRIPT: builds the .deb of BUILD_DIR with CPack, unpacks it into a fresh
# root, checks its metadata and files, then runs the unpacked game on SCRIPT from outside the build.
# Exit 77 (skipped) where the Debian packaging tools are missing.
set -eu
build=$1 script=$2
for tool in cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: skipped"; exit 77; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/mg-package-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no .deb made"

depends=$(dpkg-deb -f "$deb" Depends)
for need in libsdl2 libsdl2-mixer libsdl2-image libsdl2-ttf libbox2d libcurl libtinyxml2 libsqlite3 fonts-liberation2; do
    echo "$depends" | grep -q "$need" || fail "Depends lacks $need: $depends"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
id=jp.co.brindlecor.Marrowgate
for f in usr/bin/marrowgate usr/bin/marrowgate-server usr/share/marrowgate/assets/atlas_rects.txt \
         usr/share/marrowgate/assets/strings/en.txt usr/share/marrowgate/server-content/ad_info \
         usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/48x48/apps/$id.png usr/share/icons/hicolor/256x256/apps/$id.png \
         usr/share/marrowgate/screenshots/title.png; do
    [ -e "$root/$f" ] || fail "the package lacks $f"
done
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop entry"
else
    echo "desktop-file-validate not found: desktop entry not validated"
fi
if command -v appstreamcli >/dev/null 2>&1; then
    appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo"
else
    echo "appstreamcli not found: metainfo not validated"
fi

version=$("$root/usr/bin/marrowgate" --version)
server_version=$("$root/usr/bin/marrowgate-server" --version)
[ "${version#marrowgate }" = "${server_version#marrowgate-server }" ] || fail "versions differ: $version / $server_version"
[ "${version#marrowgate }" = "$(dpkg-deb -f "$deb" Version)" ] || fail "package version is not $version"

# The unpacked game, started from an unrelated folder, finds everything beside its own binary.
mkdir "$work/run"
cd "$work/run"
"$root/usr/bin/marrowgate" --headless --script "$script" || fail "the installed game failed its script"
[ -s installed.png ] || fail "no screenshot from the installed game"
echo "package $(basename "$deb"): installed and ran"

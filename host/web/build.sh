#!/usr/bin/env bash
# make web: the game as a web page in build/web/ (index.html, page.js, marrowgate.js/.wasm/.data, the
# manifest and icon, each also as .gz for the server to send compressed).
#   host/web/build.sh [OPT]      OPT: the optimisation level, -O2 unless given (make test uses -O1)
# The libraries come from host/web/wasm-libs.sh (built once, cached outside the tree); the asset
# generator is built for this machine (or taken from MG_HOST_ASSETGEN). MG_WEB_OUT and MG_WEB_BUILD
# move the page and the build folder (the tests build their own). MG_WEB_SERVER (HOST or HOST:PORT of a
# game server's HTTP side) and MG_WEB_DOWNLOAD_HOST (http(s)://HOST[:PORT]) name another server than
# the one the page is loaded from.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
opt=${1:--O2}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
command -v emcc >/dev/null || { echo "web: emcc not found (install emscripten: make deps)" >&2; exit 1; }

out=${MG_WEB_BUILD:-build/web-build}
page=${MG_WEB_OUT:-build/web}
prefix=$(bash host/web/wasm-libs.sh "$(dirname "$out")/web-work")

assetgen=${MG_HOST_ASSETGEN:-}
if [ -z "$assetgen" ]; then
  cmake -S . -B build/host-tools -G Ninja -DCMAKE_BUILD_TYPE=Release -DMG_BUILD_TESTS=OFF \
    -DMG_BUILD_BENCHMARKS=OFF -DMG_BUILD_SERVER=OFF -DMG_BUILD_DESKTOP=OFF >/dev/null
  cmake --build build/host-tools --target assetgen >/dev/null
  assetgen="$root/build/host-tools/tools/assetgen/assetgen"
fi

PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH="" emcmake cmake -S . -B "$out" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=$opt -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=$opt -DNDEBUG" \
  "-DCMAKE_EXE_LINKER_FLAGS_RELEASE=$opt" -DMG_ASSETGEN="$assetgen" \
  "-DMG_WEB_SERVER=${MG_WEB_SERVER:-}" "-DMG_WEB_DOWNLOAD_HOST=${MG_WEB_DOWNLOAD_HOST:-}" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null
PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" cmake --build "$out" --target marrowgate-web

# The Japanese font is large: a package of its own, which the page loads only for Japanese texts.
ja_font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
files=(index.html page.js manifest.webmanifest icon.svg icon.png marrowgate.js marrowgate.wasm marrowgate.data)
# Home screens that take no SVG get the same icon as a PNG.
python3 host/web/icon_png.py host/web/page/icon.svg "$out/web/icon.png" 192
if [ -f "$ja_font" ]; then
  (cd "$out/web" && python3 "$(dirname "$(realpath "$(command -v emcc)")")/tools/file_packager.py" fonts-ja.data \
    --preload "$ja_font@$ja_font" --js-output=fonts-ja.js >/dev/null)
  files+=(fonts-ja.js fonts-ja.data)
fi
rm -rf "$page"
mkdir -p "$page"
for f in "${files[@]}"; do
  cp "$out/web/$f" "$page/"
  gzip -9 -n -k -f "$page/$f"
done
echo "web: the page is in $page/"

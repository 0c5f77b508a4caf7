#!/usr/bin/env bash
# make web: the game as a web page in build/web/ (index.html, sw.js, the manifest and icons, and
# page.js, marrowgate.js/.wasm/.data and the Japanese fonts under content-hashed names, each file also
# as .gz for the server to send compressed).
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

# WebAssembly's 128-bit SIMD, and the SSE2 intrinsics on it: the software renderer's blending loops take
# their SSE2 paths here as on the desktop (the same integer arithmetic, so the same pixels). Bulk memory:
# a copy or fill is one instruction; without it every copy of 512 bytes or more (a row of the screen)
# is a call out to JavaScript.
simd="-msimd128 -msse2 -mbulk-memory"
PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH="" emcmake cmake -S . -B "$out" -G Ninja \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS=$simd" "-DCMAKE_C_FLAGS=$simd" \
  "-DCMAKE_CXX_FLAGS_RELEASE=$opt -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=$opt -DNDEBUG" \
  "-DCMAKE_EXE_LINKER_FLAGS_RELEASE=$opt" -DMG_ASSETGEN="$assetgen" \
  "-DMG_WEB_SERVER=${MG_WEB_SERVER:-}" "-DMG_WEB_DOWNLOAD_HOST=${MG_WEB_DOWNLOAD_HOST:-}" \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null
PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" cmake --build "$out" --target marrowgate-web

# The page: the large files under content-hashed names that index.html and the offline cache (sw.js)
# name. The Japanese font is no part of the start: a subset of the common characters and the whole
# font come later, when a text needs them (page.js); the game reads them where Debian puts its fonts.
ja_font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
# Home screens: the icons made by the asset generator from the player's sprite.
icons="$out/assets/icons"
plain=(index.html sw.js manifest.webmanifest icon.svg)
for icon in "$icons"/web-*.png; do
  [ -f "$icon" ] && cp "$icon" "$out/web/" && plain+=("$(basename "$icon")")
done
fonts=()
if [ -f "$ja_font" ]; then
  subsetter=$(command -v pyftsubset || true)
  if [ -n "$subsetter" ]; then
    python3 host/web/font_chars.py assets/strings/*.txt >"$out/fonts-ja-chars.txt"
    "$subsetter" "$ja_font" --text-file="$out/fonts-ja-chars.txt" --output-file="$out/fonts-ja-subset.ttf" \
      --no-hinting --layout-features='*'
    fonts+=("fonts-ja-subset.ttf=$out/fonts-ja-subset.ttf@/usr/share/fonts/truetype/fonts-japanese-gothic.ttf")
  else
    echo "web: no pyftsubset (fonttools): the Japanese page gets the whole font only" >&2
  fi
  fonts+=("fonts-ja-full.ttf=$ja_font@$ja_font")
fi
python3 host/web/package_page.py "$out/web" "$page" "${plain[@]}" \
  --hashed page.js marrowgate.js marrowgate.wasm marrowgate.data --font "${fonts[@]}"
echo "web: the page is in $page/"

#!/usr/bin/env bash
# Builds the libraries of the web game for WebAssembly from Debian's source packages, once per set of
# versions, into a cache outside the work tree, and prints the cache's prefix on standard output.
#   host/web/wasm-libs.sh BUILD_DIR
# Sources come through apt-get source with a private sources list under BUILD_DIR (the machine's apt
# configuration is not touched). PNG decoding and Ogg Vorbis use the decoders that SDL2_image and
# SDL2_mixer carry in their own sources, so zlib, libpng, libogg and libvorbis are not needed.
set -euo pipefail
build_dir=$(realpath -m "${1:?usage: wasm-libs.sh BUILD_DIR}")
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# Source packages. RECIPE counts changes to how they are built below: raise it with every change, so
# the cache key (the versions, the compiler, the recipe) changes too.
PACKAGES=(libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf freetype box2d tinyxml2)
RECIPE=1

log() { echo "wasm-libs: $*" >&2; }
command -v emcc >/dev/null || { log "emcc not found (install emscripten: make deps)"; exit 1; }

apt_dir="$build_dir/apt"
apt_opts=(-o Dir::Etc::SourceList="$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache" -o Debug::NoLocking=1)

# The deb-src line names the archive and suite that the machine's own apt sources use. Written only
# when it changes, so that the versions are asked of the archive once per build folder.
write_sources() {
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  local uri suite line
  uri=$(grep -rhs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{print $2}' | grep -v security | head -n1 || true)
  suite=$(grep -rhs '^Suites:' /etc/apt/sources.list.d/*.sources | awk '{print $2}' | head -n1 || true)
  if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
    read -r uri suite < <(awk '$1=="deb" {print $2, $3; exit}' /etc/apt/sources.list)
  fi
  [ -n "$uri" ] && [ -n "$suite" ] || { log "no Debian archive found in the machine's apt sources"; return 1; }
  line="deb-src $uri $suite main"
  if [ "$(cat "$apt_dir/sources.list" 2>/dev/null)" != "$line" ]; then
    echo "$line" >"$apt_dir/sources.list"
    rm -f "$versions_file"
  fi
}

versions_file="$apt_dir/versions"
# The source versions: asked of the archive (once per build folder); false when it cannot answer.
resolve_versions() {
  write_sources || return 1
  [ -s "$versions_file" ] && return 0
  apt-get "${apt_opts[@]}" -qq update >&2 || return 1
  local p v
  : >"$versions_file.new"
  for p in "${PACKAGES[@]}"; do
    v=$(apt-cache "${apt_opts[@]}" showsrc "$p" 2>/dev/null | awk '/^Version:/ {print $2; exit}')
    [ -n "$v" ] || { log "source package $p not found"; rm -f "$versions_file.new"; return 1; }
    echo "$p $v" >>"$versions_file.new"
  done
  mv "$versions_file.new" "$versions_file"
}

cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/marrowgate"
# sed reads all of it: head would close the pipe early and fail the line (pipefail).
emcc_version=$(emcc --version | sed -n 1p)
key_of() { (cat "$1"; echo "$emcc_version"; echo "recipe $RECIPE") | sha256sum | cut -c1-16; }

if ! resolve_versions; then
  # Without an answer from the archive, libraries built earlier by this compiler and recipe still do:
  # each cache holds the versions it was built from, and its key must match them.
  for cached in "$cache_root"/wasm-*/.complete; do
    dir=$(dirname "$cached")
    if [ -f "$dir/versions" ] && [ "$(basename "$dir")" = "wasm-$(key_of "$dir/versions")" ]; then
      log "the archive did not answer: using the libraries cached in $dir"
      echo "$dir"
      exit 0
    fi
  done
  log "the archive did not answer and no libraries are cached for this compiler"
  exit 1
fi
key=$(key_of "$versions_file")
prefix="$cache_root/wasm-$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

log "building the WebAssembly libraries into $prefix (once per set of versions)"
work="$build_dir/wasm-src"
rm -rf "$work" "$prefix.tmp"
mkdir -p "$work" "$prefix.tmp"
(cd "$work" && apt-get "${apt_opts[@]}" -qq source --download-only "${PACKAGES[@]}" >&2)

# Unpacks the upstream tarball of a source package and prints its directory.
unpack() {
  local pkg=$1 tarball dir
  tarball=$(ls "$work"/"${pkg}"_*.orig.tar.* | grep -v -- '-ft2' | grep -v '\.asc$' | head -n1)
  dir="$work/src-$pkg"
  mkdir -p "$dir"
  tar xf "$tarball" -C "$dir" --strip-components=1
  echo "$dir"
}

jobs=$(nproc)
stage="$prefix.tmp"
cmake_lib() {
  local name=$1 src=$2
  shift 2
  log "  $name"
  emcmake cmake -S "$src" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_PREFIX_PATH="$stage" -DCMAKE_FIND_ROOT_PATH="$stage" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1 || { tail -n 40 "$work/$name.log" >&2; exit 1; }
  cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1 || { tail -n 40 "$work/$name.log" >&2; exit 1; }
  cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1 || { tail -n 40 "$work/$name.log" >&2; exit 1; }
}

cmake_lib sdl2 "$(unpack libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF \
  -DSDL_THREADS=OFF
cmake_lib freetype "$(unpack freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_lib sdl2_image "$(unpack libsdl2-image)" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF \
  -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_BMP=ON -DSDL2IMAGE_GIF=OFF \
  -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF \
  -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
cmake_lib sdl2_mixer "$(unpack libsdl2-mixer)" -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_VENDORED=OFF \
  -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_WAVE=ON
cmake_lib sdl2_ttf "$(unpack libsdl2-ttf)" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
cmake_lib box2d "$(unpack box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
cmake_lib tinyxml2 "$(unpack tinyxml2)" -Dtinyxml2_BUILD_TESTING=OFF

# The upstream CMake builds of Box2D and the SDL2 add-ons install no pkg-config files; the game's
# build finds every library that way.
mkdir -p "$stage/lib/pkgconfig"
pc() {
  local name=$1 lib=$2 requires=$3 cflags=$4 version
  version=$(awk -v p="$5" '$1==p {print $2}' "$versions_file")
  cat >"$stage/lib/pkgconfig/$name.pc" <<EOF
prefix=$prefix
Name: $name
Description: $name for WebAssembly
Version: ${version%%+*}
Requires: $requires
Libs: -L\${prefix}/lib -l$lib
Cflags: $cflags
EOF
}
pc box2d box2d "" "-I\${prefix}/include" box2d
pc SDL2_image SDL2_image sdl2 "-I\${prefix}/include/SDL2" libsdl2-image
pc SDL2_mixer SDL2_mixer sdl2 "-I\${prefix}/include/SDL2" libsdl2-mixer
pc SDL2_ttf SDL2_ttf "sdl2 freetype2" "-I\${prefix}/include/SDL2" libsdl2-ttf
# The .pc files and CMake configs were written for the staging prefix.
grep -rlF "$stage" "$stage" 2>/dev/null | xargs -r sed -i "s|$stage|$prefix|g"
cp "$versions_file" "$stage/versions"
rm -rf "$prefix"
mv "$stage" "$prefix"
touch "$prefix/.complete"
rm -rf "$work"
log "done"
echo "$prefix"

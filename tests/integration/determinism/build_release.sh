#!/usr/bin/env bash
# build_release.sh SOURCE BUILD: the desktop program in a release build of its own, for the golden traces.
set -eu
source=$1
build=$2
launcher=()
if command -v ccache >/dev/null; then
  # Paths relative to the source: a clone elsewhere reuses what an earlier build compiled.
  export CCACHE_BASEDIR="$source"
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMG_SANITIZE=OFF -DMG_BUILD_TESTS=OFF \
  -DMG_BUILD_BENCHMARKS=OFF -DMG_BUILD_SERVER=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --target marrowgate

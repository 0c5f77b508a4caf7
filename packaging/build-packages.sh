#!/bin/sh
# build-packages.sh BUILD_DIR OUT_DIR JOBS: the Debian packages from a release build made with
# Debian's build flags (dpkg-buildflags: stack protector, FORTIFY, RELRO and immediate binding), the
# binaries stripped as Debian strips them; then lintian on each package where it is installed.
set -eu
build=$1 out=$(realpath -m "$2") jobs=$3
src=$(cd "$(dirname "$0")/.." && pwd)
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cflags="$(dpkg-buildflags --get CFLAGS) $cppflags"
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $cppflags"
ldflags=$(dpkg-buildflags --get LDFLAGS)
# CMAKE_BUILD_TYPE=None: the flags above and nothing else, as Debian builds CMake projects.
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None -DMG_BUILD_TESTS=OFF -DMG_BUILD_BENCHMARKS=OFF \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$ldflags" -DCMAKE_STRIP="$src/packaging/strip.sh" >/dev/null
cmake --build "$build" -j "$jobs"
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out")
rm -rf "$out/_CPack_Packages"
if command -v lintian >/dev/null 2>&1; then
    lintian -I --pedantic "$out"/*.deb
else
    echo "lintian not found: the packages are not checked"
fi

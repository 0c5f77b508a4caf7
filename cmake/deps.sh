#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail
PKGS=(
  cmake ninja-build g++ pkg-config make python3 ccache
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libbox2d-dev libcurl4-openssl-dev libtinyxml2-dev libvorbis-dev libsqlite3-dev sqlite3
  libpng-dev zlib1g-dev
  # the game inflates its pictures in one pass
  libdeflate-dev
  # the asset generator reads the Japanese pixel font's glyphs
  libfreetype-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fonts-ipafont-gothic
  openjdk-17-jdk-headless
  # web build and its browser tests
  emscripten nodejs chromium
  # the web page's Japanese font, cut to the common characters
  fonttools
  # the desktop window under test, and the desktop package's checks
  xvfb xauth xdotool openbox x11-apps x11-utils desktop-file-utils appstream
  # Japanese pixel fonts for the generator
  fonts-misaki xfonts-shinonome xfonts-mplus
  # server storage on PostgreSQL, digests, fuzzing
  postgresql libpq-dev libssl-dev clang libclang-rt-14-dev
  # the server's readiness notice, and the Debian packages' build and checks
  libsystemd-dev systemd dpkg-dev lintian
  # the TLS and proxy tests: real proxies on loopback, certificates made at test time
  nginx libnginx-mod-stream haproxy openssl
  # the network-fault tests: namespaces, partitions, delay
  iproute2 nftables vde2
  # power cuts replayed over a save's recorded file-system calls
  strace
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
cmd="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run as root:  apt-get update && $cmd" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
$cmd

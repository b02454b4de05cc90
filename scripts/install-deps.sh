#!/usr/bin/env bash
# Installs the Debian packages the game, its tools and its tests need. Run as root.
set -euo pipefail
packages=(
  cmake g++ clang libclang-rt-dev make pkg-config
  libsdl2-dev libsdl2-ttf-dev libepoxy-dev libfreetype-dev libfontconfig-dev libstb-dev fonts-liberation
  libopenal-dev libsndfile1-dev
  liblua5.2-dev libbullet-dev libcal3d12-dev libexpat1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev xvfb xauth xdotool x11-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

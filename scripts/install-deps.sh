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
# Another package manager may hold apt's or dpkg's lock for a while (a fresh machine's automatic
# updates do after it boots): apt-get is then tried again until this many seconds have passed.
lock_wait="${DUSKWEND_APT_LOCK_WAIT:-1200}"
lock_retry_pause=3

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0

export DEBIAN_FRONTEND=noninteractive
errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT
deadline=$((SECONDS + lock_wait))

# apt-get with its arguments, again while it fails because another process holds a lock. apt-get
# waits for dpkg's lock itself for the time left (DPkg::Lock::Timeout), but not for the lock of
# its package lists or of its download folder. Its messages are read in English to tell a lock
# from any other failure, which ends the script at once.
apt_get() {
  while true; do
    local left=$((deadline - SECONDS)) status=0
    [ "$left" -gt 0 ] || left=0
    { LC_ALL=C apt-get -o DPkg::Lock::Timeout="$left" "$@" 2>&1 1>&3 3>&- | tee "$errors" >&2; } 3>&1 || status=$?
    [ "$status" -ne 0 ] || return 0
    grep -q "Could not get lock" "$errors" || return "$status"
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "install-deps.sh: another process still holds the package manager's lock after ${lock_wait} s;" \
        "let it finish (or end it) and run this script again." >&2
      return "$status"
    fi
    echo "install-deps.sh: another process holds the package manager's lock (a system update, say);" \
      "trying again in ${lock_retry_pause} s, for up to ${lock_wait} s in all." >&2
    sleep "$lock_retry_pause"
  done
}

apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"

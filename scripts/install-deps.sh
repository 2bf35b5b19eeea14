#!/bin/sh
# Installs the Debian packages the build, the tests and the game need. As a plain user it
# asks sudo for the install only, so the build stays owned by the user.
set -eu
PACKAGES="cmake ninja-build g++ pkg-config clang-format
  nlohmann-json3-dev libcurl4-openssl-dev libcpp-httplib-dev libsqlite3-dev libssl-dev zlib1g-dev
  libbullet-dev libenet-dev libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libepoxy-dev libpng-dev librsvg2-dev libgl-dev fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri curl ca-certificates"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "installing:$missing"
  as_root=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || { echo "missing packages:$missing; run this as root or install sudo" >&2; exit 1; }
    as_root="sudo"
  fi
  $as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  # shellcheck disable=SC2086
  $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
fi

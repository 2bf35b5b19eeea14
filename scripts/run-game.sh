#!/bin/sh
# Installs what is missing, builds, and runs the game on its embedded defaults.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
exec "$BUILD_DIR/apps/game/game" "$@"

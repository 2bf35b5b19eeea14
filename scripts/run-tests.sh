#!/bin/sh
# Installs what is missing, builds with warnings as errors and runs every test.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
sh scripts/build.sh -DGAME_WERROR=ON
BUILD_DIR=${BUILD_DIR:-build}
# The windowed tests need a display; Xvfb gives them one when there is none.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  exec xvfb-run -a -s "-screen 0 1280x720x24" ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"
fi
exec ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"

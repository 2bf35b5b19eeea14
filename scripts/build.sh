#!/bin/sh
# Configures and builds into build/ (BUILD_DIR overrides). Arguments go to cmake's
# configure step; TARGETS (space-separated) limits what is built.
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
# One compile job per core, but no more than memory allows (the JSON-heavy tests need
# about 1.5 GB each), so a small machine is not pushed into the out-of-memory killer.
jobs=$(nproc)
avail_kb=$(awk '/MemAvailable/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
if [ "${avail_kb:-0}" -gt 0 ]; then
  by_mem=$((avail_kb / 1500000))
  [ "$by_mem" -lt 1 ] && by_mem=1
  [ "$by_mem" -lt "$jobs" ] && jobs=$by_mem
fi
JOBS=${JOBS:-$jobs}
cmake -S . -B "$BUILD_DIR" -G Ninja "$@" >/dev/null
# shellcheck disable=SC2086  # TARGETS is a list
cmake --build "$BUILD_DIR" -j "$JOBS" ${TARGETS:+--target $TARGETS}

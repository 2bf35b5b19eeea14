#!/bin/sh
# Builds the game and gamehost with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (SANITIZE_BUILD_DIR overrides), then runs start-up to "MainMenu" and out
# against a gamehost on loopback. Any sanitizer report, leak or failed exit fails it.
set -eu
cd "$(dirname "$0")/.."
DIR=${SANITIZE_BUILD_DIR:-build-asan}
# Light optimisation and line tables only: quicker to build, and reports still name lines.
BUILD_DIR=$DIR TARGETS="game_client gamehost" sh scripts/build.sh -DGAME_SANITIZE=ON \
  -DGAME_WERROR=ON -DGAME_BUILD_TESTS=OFF -DGAME_BUILD_BENCH=OFF -DGAME_SKIP= \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1"

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:strict_init_order=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
WORK=$(mktemp -d "${TMPDIR:-/tmp}/sanitized.XXXXXX")
HOST_PID=
# shellcheck disable=SC2317  # run by the EXIT trap
cleanup() {
  [ -n "$HOST_PID" ] && kill "$HOST_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

"$DIR/servers/gamehost/gamehost" --port 0 --db "$WORK/gamehost.db" --content assets/content \
  >"$WORK/host.log" 2>&1 &
HOST_PID=$!
tries=0
until grep -q "serving on" "$WORK/host.log"; do
  if ! kill -0 "$HOST_PID" 2>/dev/null || [ "$tries" -gt 300 ]; then
    cat "$WORK/host.log" >&2
    echo "sanitized-startup: gamehost did not start" >&2
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.1
done
PORT=$(sed -n 's/.*serving on [^ ]*:\([0-9]*\).*/\1/p' "$WORK/host.log" | head -n 1)

status=0
"$DIR/apps/game/game" --headless --until MainMenu --max-seconds 60 --data-dir "$WORK/data" \
  --data-host "http://127.0.0.1:$PORT/" --api-host "http://127.0.0.1:$PORT" \
  >"$WORK/game.log" 2>&1 || status=$?
kill "$HOST_PID"
host_status=0
wait "$HOST_PID" || host_status=$?
HOST_PID=

failed=0
if [ "$status" -ne 0 ] || grep -q "Sanitizer\|runtime error:" "$WORK/game.log"; then
  echo "sanitized-startup: the game exited with $status" >&2
  cat "$WORK/game.log" >&2
  failed=1
fi
if [ "$host_status" -ne 0 ] || grep -q "Sanitizer\|runtime error:" "$WORK/host.log"; then
  echo "sanitized-startup: gamehost exited with $host_status" >&2
  cat "$WORK/host.log" >&2
  failed=1
fi
[ "$failed" -eq 0 ] && echo "sanitized-startup: start-up to MainMenu and out is clean"
exit "$failed"

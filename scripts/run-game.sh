#!/bin/sh
# Installs what is missing, builds, starts the local data host on loopback and runs the
# game against it; the host stops when the game ends. Arguments go to the game, e.g.
#   sh scripts/run-game.sh --until MainMenu --headless
# GAMEHOST_PORT (8080), ROOMSERVER_PORT (5055) and GAME_DATA_DIR (~/.local/share/vask)
# override the defaults. The room server runs beside it for multiplayer.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh
TARGETS="game_client gamehost roomserver" sh scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
PORT=${GAMEHOST_PORT:-8080}
DATA_DIR=${GAME_DATA_DIR:-${XDG_DATA_HOME:-$HOME/.local/share}/vask}
mkdir -p "$DATA_DIR"

HOST_LOG=$(mktemp "${TMPDIR:-/tmp}/gamehost.XXXXXX")
"$BUILD_DIR/servers/gamehost/gamehost" --port "$PORT" --db "$DATA_DIR/gamehost.db" \
  --content assets/content >"$HOST_LOG" 2>&1 &
HOST_PID=$!
ROOM_PORT=${ROOMSERVER_PORT:-5055}
"$BUILD_DIR/servers/roomserver/roomserver" --port "$ROOM_PORT" >"$HOST_LOG.rooms" 2>&1 &
ROOM_PID=$!
# shellcheck disable=SC2317  # run by the EXIT trap
stop_host() {
  kill "$HOST_PID" "$ROOM_PID" 2>/dev/null || true
  wait "$HOST_PID" 2>/dev/null || true
  wait "$ROOM_PID" 2>/dev/null || true
  rm -f "$HOST_LOG" "$HOST_LOG.rooms"
}
trap stop_host EXIT
trap 'exit 130' INT TERM

tries=0
until grep -q "serving on" "$HOST_LOG"; do
  if ! kill -0 "$HOST_PID" 2>/dev/null; then
    cat "$HOST_LOG" >&2
    echo "run-game: the data host did not start (is port $PORT in use? set GAMEHOST_PORT)" >&2
    exit 1
  fi
  tries=$((tries + 1))
  if [ "$tries" -gt 15 ]; then
    echo "run-game: the data host is not listening after 15 s" >&2
    exit 1
  fi
  sleep 1
done

status=0
"$BUILD_DIR/apps/game/game" --data-dir "$DATA_DIR" --data-host "http://127.0.0.1:$PORT/" \
  --api-host "http://127.0.0.1:$PORT" --room-server "127.0.0.1:$ROOM_PORT" "$@" || status=$?
exit "$status"

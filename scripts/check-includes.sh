#!/bin/sh
# The one-way folder rules, checked over the include lines under ROOT (default: this
# repository): core/ includes only core/ and platform/; platform/ never includes the game.
# A game folder is any top-level folder other than platform/. Prints each broken include
# as "FILE:LINE: includes PATH; RULE" and exits 1 when there is one.
set -eu
root=${1:-$(dirname "$0")/..}
cd "$root"

folders=$(for d in */; do printf '%s\n' "${d%/}"; done)
status=0

# check FOLDER ALLOWED-FOLDERS RULE
check() {
  [ -d "$1" ] || return 0
  banned=$(printf '%s\n' "$folders" | grep -vxF -e platform $(for a in $2; do printf ' -e %s' "$a"; done) |
    paste -sd'|' -)
  [ -n "$banned" ] || return 0
  found=$(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' \
    "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]($banned)/" "$1" |
    sed -E 's/^([^:]*:[0-9]+):[^"<]*["<]([^">]*)[">].*/\1: includes \2/') || true
  if [ -n "$found" ]; then
    printf '%s\n' "$found" | sed "s|\$|; $3|"
    status=1
  fi
}

check core "core" "core/ includes only core/ and platform/"
check platform "" "platform/ never includes the game"
exit $status

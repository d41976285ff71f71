#!/usr/bin/env bash
# Fails when a source file includes a header of a room it may not use. Each
# room uses only the rooms below it (and its own); the subsystems never use
# each other, and the serial utility shares only platform/ and common/.
set -euo pipefail
cd "$(dirname "$0")/.."

allowed() {  # room -> rooms it may include besides itself
  case "$1" in
    platform) echo "" ;;
    common) echo "platform" ;;
    viewer/link | viewer/picture) echo "platform common" ;;
    viewer/recording | viewer/setup | viewer/videoserver | viewer/panels)
      echo "platform common viewer/link viewer/picture" ;;
    viewer/mainwindow)
      echo "platform common viewer/link viewer/picture viewer/recording viewer/setup viewer/videoserver viewer/panels" ;;
    viewer) echo "platform common viewer/link viewer/picture viewer/recording viewer/setup viewer/videoserver viewer/panels viewer/mainwindow" ;;
    serialsetup) echo "platform common" ;;
  esac
}

room_of() {  # path -> its room
  case "$1" in
    viewer/*/*) echo "${1%%/*}/$(echo "$1" | cut -d/ -f2)" ;;
    viewer/*) echo viewer ;;
    *) echo "${1%%/*}" ;;
  esac
}

status=0
while IFS= read -r file; do
  room=$(room_of "$file")
  ok=" $room $(allowed "$room") "
  while IFS= read -r inc; do
    [ -n "$inc" ] || continue
    target=$(room_of "$inc")
    case "$target" in
      platform | common | viewer* | serialsetup) ;;
      *) continue ;;  # not one of the rooms (tests/, system headers)
    esac
    if [[ "$ok" != *" $target "* ]]; then
      echo "$file includes $inc: the room $room may not use $target"
      status=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(git ls-files --cached --others --exclude-standard -- platform common viewer serialsetup |
         grep -E '\.(h|hpp|cpp)$')
exit $status

#!/usr/bin/env bash
# Builds the release build and starts the viewer.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

build=build-release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRO_BUILD_TESTS=OFF -DKESTRO_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

viewer="$build/Kestro_AP/Kestro_AP"
# The cameras' alarm pushes arrive on port 80: binding it needs the right to
# use ports below 1024.
if ! getcap "$viewer" 2>/dev/null | grep -q cap_net_bind_service; then
  if [ "$(id -u)" -eq 0 ]; then
    setcap cap_net_bind_service=+ep "$viewer" 2>/dev/null || true
  elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo setcap cap_net_bind_service=+ep "$viewer" || true
  fi
  if ! getcap "$viewer" 2>/dev/null | grep -q cap_net_bind_service && [ "$(id -u)" -ne 0 ]; then
    echo "Note: the viewer may not bind ports below 1024 (alarm listener on 80, viewing port 81)."
    echo "Grant it with: sudo setcap cap_net_bind_service=+ep $viewer"
  fi
fi
exec "$viewer" "$@"

#!/usr/bin/env bash
# Builds ZINTOprog and the ZintoOSC bridge, then starts ZINTOprog (which starts
# the bridge). On a machine without a display it runs under a virtual one.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh run
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZINTO_BUILD_TESTS=OFF
cmake --build build -j"$(nproc)"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" build/bin/ZINTOprog
fi
exec build/bin/ZINTOprog

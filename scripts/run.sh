#!/usr/bin/env bash
# Installs what is needed, builds the program alone (no tests, no benchmark) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRECEIPTS_TESTS=OFF -DRECEIPTS_BENCH=OFF
cmake --build build --target receipts
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display is available (DISPLAY is not set): the program was built in build/app/ but cannot open a window here." >&2
  echo "Run it on a desktop, or under a virtual display: xvfb-run -a build/app/receipts" >&2
  exit 1
fi
exec build/app/receipts "$@"

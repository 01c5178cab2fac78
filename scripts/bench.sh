#!/bin/sh
# Builds the benchmark in Release and runs it. Arguments go to the benchmark:
#   scripts/bench.sh                      1k, 10k and 100k receipts, five runs a side
#   scripts/bench.sh --sizes 1k,10k,100k,1M --repeats 7
#   scripts/bench.sh --tsv                tab-separated rows for a spreadsheet
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRECEIPTS_TESTS=OFF >/dev/null
cmake --build build-release --target receipts-bench
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
fi
exec build-release/bench/receipts-bench "$@"

#!/usr/bin/env bash
# Installs what is needed, builds with the sanitizers and runs the whole test suite headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-format.sh
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRECEIPTS_SANITIZE=ON
cmake --build build-tests
# The package, so the installed program is tried as an office installs it.
cmake --build build-tests --target package
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-tests --output-on-failure -j2

#!/usr/bin/env bash
# Installs what is needed, builds the program (no tests, no benchmark) and makes its Debian
# package build/receipts_<version>_<arch>.deb; then checks it with lintian and the menu entry
# and metainfo with their validators. Install it with: sudo apt install ./build/receipts_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRECEIPTS_TESTS=OFF -DRECEIPTS_BENCH=OFF
cmake --build build --target package
package=$(ls -t build/receipts_*.deb | head -n 1)
dpkg-deb --contents "$package"
desktop-file-validate packaging/cn.chengchuan.receipts.desktop
appstreamcli validate --no-net build/packaging/cn.chengchuan.receipts.metainfo.xml
# lintian exits non-zero on errors; warnings and notes are printed for reading.
lintian --info "$package"
echo "package: $package"

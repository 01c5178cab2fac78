#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent and non-interactive; nothing is fetched from anywhere else.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins libqt6opengl6-dev qt6-charts-dev
  libqt6sql6-sqlite libsqlite3-dev sqlite3
  libqt6sql6-psql postgresql postgresql-client postgresql-contrib libpq-dev
  libxlsxwriter-dev libminizip-dev libsodium-dev libsimpleini-dev
  libqrencode-dev libzxing-dev
  fonts-noto-cjk fonts-wqy-microhei qt6-translations-l10n
  xvfb xauth poppler-utils ccache clang-format
  libcups2-dev
  libssl-dev qpdf openssl
  dpkg-dev lintian desktop-file-utils appstream
)

# Optional: an office suite to open the statistics exports (RECEIPTS_OFFICE_CHECK=1).
if [ "${RECEIPTS_OFFICE_CHECK:-0}" = "1" ]; then
  packages+=(libreoffice-calc-nogui libreoffice-writer-nogui)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

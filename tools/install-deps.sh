#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need,
# and the calculator that F5 opens (ComandoCalculadora in instalacao.ini).
# The PostgreSQL server is for the tests, which start a throwaway cluster of
# their own; the program itself needs only Qt's driver and libpq.
# Runs apt-get only when something is missing; uses sudo when not root.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-svg-dev libqt6sql6-sqlite qt6-translations-l10n qt6-qpa-plugins
  libsqlite3-dev sqlite3 zlib1g-dev libgcrypt20-dev libxlsxwriter-dev
  libqt6sql6-psql libpq-dev postgresql
  libgtest-dev libgmock-dev libbenchmark-dev
  tzdata galculator unzip
  fonts-liberation2 poppler-utils
  desktop-file-utils appstream man-db dpkg-dev lintian
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "Instalando: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"

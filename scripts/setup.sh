#!/usr/bin/env bash
# Installs the Debian packages Kelvora needs to build, run and test, when missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libsqlite3-dev libicu-dev libgl-dev
  xvfb xauth fonts-dejavu-core fonts-liberation2
  librsvg2-bin desktop-file-utils appstream
  # The packaging test checks the Debian package with lintian.
  lintian
  # The picture tests write large PNG files row by row.
  zlib1g-dev
  libcups2-dev
  # The screen test sets the offscreen platform's screens (Qt's platform interface).
  qt6-base-private-dev
  # The screen reader test reads the program through a real AT-SPI bus.
  at-spi2-core dbus python3-pyatspi
  # The printing test starts a CUPS scheduler of its own with a cups-pdf queue and reads
  # the PDFs it writes.
  cups printer-driver-cups-pdf poppler-utils
  mdbtools-dev
  libarchive-dev python3-odf strace
  # Shared desks: Qt's PostgreSQL driver and its client library, the server the tests start a
  # throwaway cluster of, and openssl for the certificates of its TLS test.
  libqt6sql6-psql libpq-dev postgresql openssl
  # The format check (scripts/check-format.sh) pins its clang-format.
  clang-format-19
  # The static check (scripts/check-tidy.sh) pins its clang-tidy.
  clang-tidy-19
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

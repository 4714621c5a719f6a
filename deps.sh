#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need
# (clang and its runtime libraries build the fuzz targets of fuzz/; the
# office suite is LibreOffice with its windows, since an export opens a
# visible document: apt replaces a -nogui build that is there).
# Idempotent: only missing packages are installed. Works as root or via sudo.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-charts-dev qt6-multimedia-dev qt6-svg-dev
  qt6-translations-l10n
  libgl-dev zlib1g-dev libxlsxwriter-dev libsqlcipher-dev
  protobuf-compiler
  xvfb xauth fonts-dejavu-core
  gstreamer1.0-plugins-good
  espeak-ng sox lame
  ffmpeg
  clang libclang-rt-14-dev
  poppler-utils
  sqlite3 sqlcipher
  libreoffice-calc libreoffice-writer python3-uno
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  SUDO=sudo
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"

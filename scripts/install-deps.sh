#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the programs need,
# but only when something is missing (apt-get update runs once, first).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-serialport-dev qt6-connectivity-dev qt6-charts-dev qt6-svg-dev
  libqt6opengl6-dev
  qt6-l10n-tools qt6-tools-dev-tools
  libftdi1-dev libudev-dev libxlsxwriter-dev libminizip-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  locales unzip poppler-utils libxml2-utils
  xvfb xauth
)
if [ "${GAUGE_WITH_CLANG:-0}" = 1 ]; then
  packages+=(clang libclang-rt-dev python3)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"

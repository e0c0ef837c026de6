#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test the system.
# Skips apt entirely when everything is already present, so reruns are fast.
# With --bench it also installs the photographs and peer programs the benchmarks run.
set -euo pipefail

PKGS=(
  build-essential cmake pkg-config ninja-build
  qtbase5-dev qtbase5-private-dev libqt5opengl5-dev libqt5webkit5-dev qtscript5-dev
  libquazip1-qt5-dev libfreetype-dev libpng-dev zlib1g-dev libgl1-mesa-dev libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri fonts-dejavu-core fonts-liberation2
  libjpeg-turbo-progs pngcheck jpeginfo libxml2-utils python3 python3-pil python3-numpy python3-fonttools
  imagemagick unzip zip xdotool x11-xserver-utils openssl time
  clang libclang-rt-14-dev ccache
  libturbojpeg0-dev libopencv-dev
  plasma-workspace-wallpapers
)
# Peer programs the benchmarks run against (the peer libraries above are
# needed to build them; the photographs are above, the decoder tests use
# them too).
if [ "${1:-}" = "--bench" ]; then
  PKGS+=(libvips-tools libvips42)
fi

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"

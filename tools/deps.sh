#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build, the program and the tests need,
# only those that are missing. Arguments name further packages wanted only
# by some step (the package test asks for lintian).
set -euo pipefail
packages=(
  "$@"
  ccache
  build-essential cmake pkg-config locales
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-charts-dev qt6-translations-l10n libgl-dev libx11-dev
  fonts-ipafont-gothic fonts-ipafont-mincho
  xvfb xauth xdotool x11-utils openbox gnuplot-nox
  libboost-math-dev libeigen3-dev libceres-dev libcli11-dev nlohmann-json3-dev libfmt-dev libpugixml-dev
  qt6-svg-dev clang libclang-rt-14-dev python3-scipy python3-numpy python3-mpmath
  desktop-file-utils appstream imagemagick librsvg2-bin
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
fi

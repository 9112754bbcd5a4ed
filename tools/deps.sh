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
  qt6-svg-dev clang python3-scipy python3-numpy python3-mpmath
  desktop-file-utils appstream imagemagick librsvg2-bin
)
# install_missing PACKAGE...: apt-get installs those not installed yet.
install_missing() {
  local missing=() p sudo=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
}
install_missing "${packages[@]}"
# The sanitizers' and libFuzzer's runtime comes with a package named for
# clang's major version (libclang-rt-14-dev beside Debian 12's clang 14):
# the one of the clang installed. (Before clang 14, libclang-common-N-dev,
# which clang depends on, held it.)
clang_major="$(clang --version 2>/dev/null | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)"
if [ -z "$clang_major" ]; then
  echo "deps.sh: clang --version names no version; the fuzz targets may not link" >&2
elif [ "$clang_major" -ge 14 ]; then
  install_missing "libclang-rt-$clang_major-dev"
fi

#!/usr/bin/env bash
# Installs everything the build, the tests and the benchmarks need (Debian 12).
set -euo pipefail

packages=(
    build-essential cmake pkg-config ccache git clang-format clang python3
    juce-modules-source
    libfftw3-dev libeigen3-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev zlib1g-dev
    libasound2-dev libfreetype-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
    xvfb xauth xdotool
    openbox # a window manager for the tests of what a new window gets under one
    fonts-liberation2
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

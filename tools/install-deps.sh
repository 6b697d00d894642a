#!/bin/sh
# Installs what building and testing need on Debian 12.
set -eu
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
    build-essential cmake pkg-config ccache git \
    juce-modules-source \
    libfftw3-dev \
    libflac-dev libvorbis-dev libogg-dev \
    libcurl4-openssl-dev \
    libfreetype-dev libfontconfig1-dev \
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev libxtst-dev \
    libgl-dev libgl1-mesa-dri libglu1-mesa-dev \
    fonts-dejavu-core \
    xvfb xauth \
    libgtest-dev googletest libbenchmark-dev

#!/bin/sh
# Fresh Debian 12 machine: dependencies, build, and the bundle installed
# into ~/.vst3 where Linux VST3 hosts look for it.
set -eu
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/TAVIK Corvane.vst3"
cp -R "build/Corvane_artefacts/Release/VST3/TAVIK Corvane.vst3" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/TAVIK Corvane.vst3"

#!/bin/sh
# Builds (if needed) and runs every test. Window and host tests start their
# own Xvfb; nothing reads or writes the user's own settings.
set -eu
cd "$(dirname "$0")/.."
tools/build.sh
cd build
ctest --output-on-failure -j "$(nproc)"

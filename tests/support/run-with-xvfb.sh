#!/bin/sh
# Runs one test program under a private Xvfb and ends that Xvfb afterwards.
# Usage: run-with-xvfb.sh PROGRAM [ARGS...]
tmp=$(mktemp -d)
# The server is not ours: a preload meant for the test program (sanitizer runs)
# stays out of it and of the keymap compiler it starts.
env -u LD_PRELOAD Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "$tmp"' EXIT INT TERM
i=0
while [ ! -s "$tmp/display" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i + 1)); done
if [ ! -s "$tmp/display" ]; then
    echo "run-with-xvfb: Xvfb did not start" >&2
    cat "$tmp/xvfb.log" >&2
    exit 1
fi
DISPLAY=":$(head -n 1 "$tmp/display")"
export DISPLAY
"$@"

#!/bin/sh
# Builds the fuzz target over the host-state and preset-file parsers with
# clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs it for a bounded time. Not part of the default build:
# it compiles JUCE again with clang and the sanitizers.
#
#   tools/fuzz-state.sh [seconds]      (default 120; JOBS=n for the build)
#
# Needs clang and libclang-rt-dev (Debian). Findings are written to
# build-fuzz/fuzz-work/crash-* (or leak-*, timeout-*); rerun one with
#   build-fuzz/tools/fuzz/corvane_state_fuzzer build-fuzz/fuzz-work/crash-...
set -eu
cd "$(dirname "$0")/.."
RUN_SECONDS="${1:-120}"

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz-state: needs clang++ (apt-get install clang libclang-rt-dev)" >&2
    exit 2
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_FUZZERS=ON >/dev/null
cmake --build build-fuzz --target corvane_state_fuzzer -j"${JOBS:-3}"

FUZZER=build-fuzz/tools/fuzz/corvane_state_fuzzer
WORK=build-fuzz/fuzz-work
mkdir -p "$WORK/corpus"
# The fuzzed processor's home: its settings, logs and presets stay in here.
rm -rf "$WORK/home"
export CORVANE_FUZZ_HOME="$PWD/$WORK/home"
CORVANE_FUZZ_WRITE_SEEDS="$WORK/seeds" "$FUZZER"

# UBSan findings stop the run like crashes do.
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
"$FUZZER" -max_total_time="$RUN_SECONDS" -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
    -dict=tools/fuzz/state.dict -artifact_prefix="$WORK/" -print_final_stats=1 \
    "$WORK/corpus" "$WORK/seeds"

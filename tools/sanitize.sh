#!/bin/sh
# Builds everything (JUCE included) with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/, and with ThreadSanitizer in
# build-tsan/, and runs the whole test suite in each. Not part of CI: each
# build compiles JUCE again.
#
#   tools/sanitize.sh [asan|tsan|all]     (default all; JOBS=n for the build, default 4)
#
# A finding fails the run (halt_on_error). The suppression files in
# tools/sanitize/ name only findings outside our code (Mesa, X, named JUCE
# code), each with its reason.
set -eu
cd "$(dirname "$0")/.."
WHICH="${1:-all}"
JOBS="${JOBS:-4}"
SUPP="$PWD/tools/sanitize"

build_and_test() {
    dir="$1"
    flags="$2"
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_FLAGS="$flags -fno-omit-frame-pointer" \
        -DCMAKE_C_FLAGS="$flags -fno-omit-frame-pointer" \
        -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
        -DCORVANE_TEST_TIMEOUT=1800 >/dev/null
    cmake --build "$dir" -j"$JOBS"
}

status=0

if [ "$WHICH" = asan ] || [ "$WHICH" = all ]; then
    build_and_test build-asan "-fsanitize=address,undefined"
    (
        cd build-asan
        # The GL driver is preloaded so that it stays loaded when a test's
        # last context closes: leaks it keeps are then reported with its name,
        # which the suppressions match, not as an unknown module. ASan's own
        # runtime has to come first.
        driver="$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1)"
        runtime="$(gcc -print-file-name=libasan.so)"
        LD_PRELOAD="${driver:+$runtime:$driver}" ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=1" \
        LSAN_OPTIONS="suppressions=$SUPP/lsan.supp:print_suppressions=0" \
        UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$SUPP/ubsan.supp" \
        ctest -j"$JOBS" --output-on-failure --timeout 900
    ) || status=1
fi

if [ "$WHICH" = tsan ] || [ "$WHICH" = all ]; then
    build_and_test build-tsan "-fsanitize=thread"
    (
        cd build-tsan
        # TSan needs the address-space layout it knows: no randomisation.
        # The GL driver is preloaded so that it stays loaded when a test's
        # last context closes: TSan stops with an error when a library named
        # by a called_from_lib suppression is unloaded.
        driver="$(ls /usr/lib/*/dri/swrast_dri.so 2>/dev/null | head -n 1)"
        LD_PRELOAD="${driver}" TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$SUPP/tsan.supp" \
        setarch "$(uname -m)" -R ctest -j"$JOBS" --output-on-failure --timeout 900
    ) || status=1
fi

exit $status

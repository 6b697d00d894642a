# libFuzzer targets need clang, and everything they call (JUCE included)
# compiled with the same sanitizers, so the fuzz build is a build of its own
# (tools/fuzz-state.sh makes it in build-fuzz/).
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "CORVANE_BUILD_FUZZERS needs clang: configure with CXX=clang++ CC=clang")
endif()

add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=address,undefined)

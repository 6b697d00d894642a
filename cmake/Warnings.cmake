# Warnings for our own sources. JUCE's ListenerList trips GCC 12's dangling
# pointer check, and the host interface still goes through JUCE's deprecated
# index-based parameter calls, which the framework overrides on purpose.
set(CORVANE_WARNINGS
    -Wall -Wextra -Wno-unused-parameter
    $<$<CXX_COMPILER_ID:GNU>:-Wno-dangling-pointer>   # GCC only; clang builds the fuzzers
    -Wno-deprecated-declarations)

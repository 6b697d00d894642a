#pragma once

// Marks a function whose loops the compiler vectorises to be built twice, for
// AVX2 and for the baseline, with the one the processor runs picked when the
// library loads. AVX2 alone brings no fused multiply-add, so both builds do
// the same IEEE operations on every sample and give the same results.
// Not in sanitizer builds: the picking function runs while the program is
// being loaded, before a sanitizer's runtime exists, and its instrumentation
// would crash there.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__) && defined(__linux__) \
    && ! defined(__SANITIZE_THREAD__) && ! defined(__SANITIZE_ADDRESS__)
 #define TAJUCE_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
 #define TAJUCE_VECTOR_CLONES
#endif

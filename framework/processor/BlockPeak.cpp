// Built with -ffinite-math-only -fno-signed-zeros (see cmake/Plugin.cmake):
// only then may the compiler treat "larger of two" as a vector maximum and
// keep the lanes' maxima apart. The magnitudes compared are never negative
// zeros, and for finite samples every result is the same as a plain scan's.

#include "framework/processor/BlockPeak.h"
#include "framework/processor/VectorClones.h"

#include <cmath>

namespace
{
// Independent running maxima: two vectors of eight (AVX2) or four of four.
// More lanes no longer fit the registers and make GCC keep them in memory.
constexpr int kLanes = 16;

inline float larger(float a, float b)
{
    return a < b ? b : a;
}

template <typename Magnitude>
inline float scan(int numSamples, Magnitude magnitude)
{
    float lanes[kLanes] = {};
    int i = 0;
    for (; i + kLanes <= numSamples; i += kLanes)
        for (int k = 0; k < kLanes; ++k)
            lanes[k] = larger(lanes[k], magnitude(i + k));

    float peak = 0.0f;
    for (int k = 0; k < kLanes; ++k)
        peak = larger(peak, lanes[k]);
    for (; i < numSamples; ++i)
        peak = larger(peak, magnitude(i));
    return peak;
}
}

// Runs on the audio thread.
TAJUCE_VECTOR_CLONES float BlockPeak::absolute(const float* samples, int numSamples)
{
    return scan(numSamples, [samples](int i) { return std::abs(samples[i]); });
}

// Runs on the audio thread.
TAJUCE_VECTOR_CLONES float BlockPeak::absoluteWhileCopying(const float* __restrict source, float* __restrict dest,
                                                          int numSamples)
{
    return scan(numSamples, [source, dest](int i) {
        const float x = source[i];
        dest[i] = x;
        return std::abs(x);
    });
}

// Runs on the audio thread.
TAJUCE_VECTOR_CLONES float BlockPeak::ofHalfSum(const float* a, const float* b, int numSamples, float sign)
{
    return scan(numSamples, [a, b, sign](int i) { return std::abs((a[i] + sign * b[i]) * 0.5f); });
}

#pragma once

#include <cmath>
#include <cstdlib>
#include <vector>

// Signal generators and measurements shared by the DSP tests.
namespace TestSignals
{
// Linear gain of a level in dBFS.
inline float dbToGain(float db) { return std::pow(10.0f, db / 20.0f); }

inline std::vector<float> sine(float amplitude, double frequency, double sampleRate, int numSamples)
{
    std::vector<float> s((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        s[(size_t) i] = amplitude * (float) std::sin(2.0 * M_PI * frequency * i / sampleRate);
    return s;
}

// A signal in which every sample differs, so a delayed read shows its exact lag.
inline std::vector<float> counting(int numSamples, float start = 1.0f)
{
    std::vector<float> s((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        s[(size_t) i] = start + (float) i;
    return s;
}

// Largest absolute difference between neighbouring samples: a click shows here.
inline float largestStep(const std::vector<float>& s)
{
    float largest = 0.0f;
    for (size_t i = 1; i < s.size(); ++i)
        largest = std::max(largest, std::abs(s[i] - s[i - 1]));
    return largest;
}
}

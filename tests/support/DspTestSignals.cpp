/*
 * Builds seeded noise as float or double vectors and wraps a float vector in a one-channel JUCE
 * buffer, so spectral tests get identical input on every run.
 */
#include "support/DspTestSignals.h"

namespace DspTestSignals
{
std::vector<float> whiteNoise(int numSamples, juce::int64 seed, float amplitude)
{
    juce::Random random(seed);
    std::vector<float> samples(static_cast<size_t>(numSamples));

    for (auto& sample : samples)
        sample = amplitude * (2.0f * random.nextFloat() - 1.0f);

    return samples;
}

std::vector<double> whiteNoiseDouble(int numSamples, juce::int64 seed, double amplitude)
{
    juce::Random random(seed);
    std::vector<double> samples(static_cast<size_t>(numSamples));

    for (auto& sample : samples)
        sample = amplitude * (2.0 * random.nextDouble() - 1.0);

    return samples;
}

juce::AudioBuffer<float> toBuffer(const std::vector<float>& samples)
{
    juce::AudioBuffer<float> buffer(1, static_cast<int>(samples.size()));
    buffer.copyFrom(0, 0, samples.data(), static_cast<int>(samples.size()));
    return buffer;
}
}

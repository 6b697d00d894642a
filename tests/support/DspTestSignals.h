#pragma once

#include <JuceHeader.h>

#include <vector>

// Reproducible test signals for the spectral analysers.
namespace DspTestSignals
{
// Uniform white noise in -amplitude..amplitude, the same for the same seed.
std::vector<float> whiteNoise(int numSamples, juce::int64 seed, float amplitude = 0.5f);

// The same noise as doubles, for the FFT pool's own interface.
std::vector<double> whiteNoiseDouble(int numSamples, juce::int64 seed, double amplitude = 0.5);

// A one-channel buffer holding the given samples.
juce::AudioBuffer<float> toBuffer(const std::vector<float>& samples);
}

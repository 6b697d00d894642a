#include "framework/processor/Ramp.h"

using juce::FloatVectorOperations;

namespace
{
// Multiplies by a steady gain; 0 and 1 are a clear and a no-op.
void applyGain(float* samples, int numSamples, float gain)
{
    if (numSamples <= 0 || gain == 1.0f)
        return;
    if (gain == 0.0f)
        FloatVectorOperations::clear(samples, numSamples);
    else
        FloatVectorOperations::multiply(samples, gain, numSamples);
}

// Sample i gets from + i * (to - from) / steps.
void applyLinearGain(float* samples, int numSamples, float from, float to, int steps)
{
    const float step = (to - from) / (float) steps;
    for (int i = 0; i < numSamples; ++i)
        samples[i] *= from + (float) i * step;
}
}

void Ramp::init(int newLength, float gain)
{
    length = juce::jmax(0, newLength);
    currentGain = gain;
    targetGain = gain;
    takenCount = requestCount.load(std::memory_order_relaxed);   // no request left waiting
}

void Ramp::setTargetGain(float gain)
{
    requestedGain.store(gain, std::memory_order_relaxed);
    requestCount.fetch_add(1, std::memory_order_release);
}

// Runs on the audio thread.
void Ramp::takeUpRequestedTarget()
{
    const auto count = requestCount.load(std::memory_order_acquire);
    if (count != takenCount)
    {
        takenCount = count;
        targetGain = requestedGain.load(std::memory_order_relaxed);
        position = 0;
    }
}

// Runs on the audio thread.
void Ramp::process(juce::AudioBuffer<float>& buffer, int channel)
{
    takeUpRequestedTarget();

    const int n = buffer.getNumSamples();
    const float c = currentGain;
    const float t = targetGain;
    const int p = position;

    // A buffer known to be silent is left alone; the ramp still moves on.
    float* samples = nullptr;
    if (n > 0 && ! buffer.hasBeenCleared() && channel >= 0 && channel < buffer.getNumChannels())
        samples = buffer.getWritePointer(channel);

    if (c == t)
    {
        if (samples != nullptr)
            applyGain(samples, n, c);
    }
    else if (p + n == length)
    {
        if (samples != nullptr)
            applyLinearGain(samples, n, c, t, n);
        currentGain = t;
    }
    else if (p + n < length)
    {
        // The elapsed share of the whole ramp, applied to what remains.
        const float g = c + (t - c) * (float) (p + n) / (float) length;
        if (samples != nullptr)
        {
            if (g == c)
                applyGain(samples, n, c);
            else
                applyLinearGain(samples, n, c, g, n);
        }
        currentGain = g;
    }
    else
    {
        const int r = juce::jmax(0, length - p);   // init may have shortened the ramp below p
        if (samples != nullptr)
        {
            applyLinearGain(samples, r, c, t, juce::jmax(1, r));
            applyGain(samples + r, n - r, t);
        }
        currentGain = t;
    }

    position = (p + n < length) ? p + n : 0;
}

// The per-instance audio path: capture for an alignment, then the
// crossfading delay and the polarity ramp of every channel.

#include "product/CorvaneProcessor.h"
#include "product/CorvaneRegistry.h"

using namespace CorvaneParam;

namespace
{
int captureCapacity(double sampleRate)
{
    return (int) sampleRate * 5;
}
}

void CorvaneProcessor::prepareToPlayInner(double sampleRate, int blockSize)
{
    juce::ignoreUnused(blockSize);
    const juce::ScopedLock lock(CorvaneRegistry::get().instancesLock);
    if (! captureBuffer.hasBeenCleared())
        captureBuffer.clear();
    captureBuffer.setSize(getTotalNumInputChannels(), captureCapacity(sampleRate), false, true, false);
    captureBuffer.clear();
    // A buffer that was just resized holds nothing of the cycle's count.
    capturedSamples = 0;
    captureComplete = false;
}

// Audio thread.
void CorvaneProcessor::processBlockInner(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ignoreUnused(midi);
    const int numChannels = juce::jmin(buffer.getNumChannels(), captureBuffer.getNumChannels());
    const int n = buffer.getNumSamples();

    if (getParam(CalculateAlignment).value != 0.0f && hostIsPlaying())
    {
        const int captured = capturedSamples.load(std::memory_order_acquire);
        const int remaining = juce::jmin(captureCapacity(getSampleRate()), captureBuffer.getNumSamples()) - captured;
        if (remaining <= 0)
        {
            setParam(CalculateAlignment, 0.0f, true, false);
        }
        else
        {
            const int k = juce::jmin(n, remaining);
            for (int c = 0; c < numChannels; ++c)
                captureBuffer.copyFrom(c, captured, buffer, c, 0, k);
            capturedSamples.store(captured + k, std::memory_order_release);
        }
    }
}

void CorvaneProcessor::updateDelayAndPolarityFilters()
{
}

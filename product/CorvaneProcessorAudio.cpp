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

// Not the audio thread: hosts prepare from their message or engine thread.
void CorvaneProcessor::prepareToPlayInner(double sampleRate, int blockSize)
{
    juce::ignoreUnused(blockSize);
    const juce::ScopedLock lock(CorvaneRegistry::get().instancesLock);
    const int channels = getTotalNumInputChannels();

    // Hosts prepare again while playing (a device reset, a plug-in switched
    // off and on). At the same rate and channel count the capture goes on
    // where it stopped, so it stays in step with the other tracks' captures.
    if (sampleRate == m_dCaptureSampleRate && channels == captureBuffer.getNumChannels()
        && captureBuffer.getNumSamples() == captureCapacity(sampleRate))
        return;

    // Audio captured at another rate or with other channels cannot be
    // measured against the rest of the group: end the cycle as Cancel does,
    // so that no track gets a value that was not measured.
    const bool inCycle = isListening || captureComplete || listenState.load() != 0;
    if (inCycle)
    {
        const int group = getGroupId();
        const auto track = trackName.isNotEmpty() ? "track \"" + trackName + "\"" : juce::String("a track");
        juce::Logger::writeToLog("Alignment cancelled: " + track + " of group \"" + getCurrentGroupName()
                                 + "\" was prepared again at " + juce::String(sampleRate) + " Hz with "
                                 + juce::String(channels) + " channel(s) during its cycle (captured at "
                                 + juce::String(m_dCaptureSampleRate) + " Hz with "
                                 + juce::String(captureBuffer.getNumChannels())
                                 + " channel(s)); every delay and polarity stays as it was");
        cancelListening(group);
    }

    captureBuffer.setSize(channels, captureCapacity(sampleRate), false, true, false);
    captureBuffer.clear();
    m_dCaptureSampleRate = sampleRate;
    capturedSamples = 0;
    captureComplete = false;
}

// Audio thread.
void CorvaneProcessor::processBlockInner(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ignoreUnused(midi);
    const int channels = juce::jmin(buffer.getNumChannels(), 2);
    const int numChannels = juce::jmin(channels, captureBuffer.getNumChannels());
    const int n = buffer.getNumSamples();

    // A meter on its own channel takes the peak its delay line measures while
    // writing the input into the ring; any other selection scans the block
    // here, before the correction changes it.
    bool measuredByDelayLine[2] = {};
    for (int c = 0; c < channels; ++c)
    {
        measuredByDelayLine[c] = n > 0 && levelMeters[c]->getChannel() == c && delayLines[c].getSize() > 0;
        if (! measuredByDelayLine[c])
            levelMeters[c]->observeBlock(buffer);
    }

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

    for (int c = 0; c < channels; ++c)
    {
        float inputPeak = 0.0f;
        if (delayLines[c].processAndMeasure(buffer.getWritePointer(c), n, measuredByDelayLine[c] ? &inputPeak : nullptr)
            && measuredByDelayLine[c])
            levelMeters[c]->observePeak(inputPeak);
        polarityRamps[c].process(buffer, c);
    }
}

// Any thread: the audio thread takes the new targets at its next block end.
void CorvaneProcessor::updateDelayAndPolarityFilters()
{
    auto samples = [this](int index) {
        return (int) std::nearbyint(getParam(index).value * kMaxDelaySamples);
    };
    auto gain = [this](int index) { return getParam(index).value != 0.0f ? -1.0f : 1.0f; };

    const bool all = getParam(Bypass).value != 0.0f;
    const bool left = all || getParam(BypassL).value != 0.0f;
    const bool right = all || getParam(BypassR).value != 0.0f;

    delayLines[0].setPendingDelay(left ? 0 : samples(DelayAmountL));
    polarityRamps[0].setTargetGain(left ? 1.0f : gain(PolarityL));
    delayLines[1].setPendingDelay(right ? 0 : samples(DelayAmountR));
    polarityRamps[1].setTargetGain(right ? 1.0f : gain(PolarityR));
}

#include "framework/processor/AudioBufferDelay.h"

void AudioBufferDelay::prepare(int numChannels, int maxBlockSize, int latency)
{
    setNumChannels(numChannels);
    reserveSpace(juce::jmax(0, latency) + juce::jmax(0, maxBlockSize));

    zeroSamples();
    samplesAvailable = 0;
    readPosition = writePosition;
    pastKnownSamples = std::numeric_limits<int>::max();
    setLatency(latency);
}

// Runs on the audio thread.
void AudioBufferDelay::setLatency(int latency)
{
    latency = juce::jmax(0, latency);
    if (getSpaceAvailable() < latency)
        reserveSpace(latency);

    // Move the read position so that exactly `latency` samples are held, also
    // when the capacity already equals the latency: the held count is what
    // makes the next push keep latency + block size samples in the ring.
    advanceReadPointer(samplesAvailable - latency);
    delaySamples = latency;

    // Held samples from before a skipped block are not the input that came
    // just before the present: they become the silence a fresh stream has.
    if (pastKnownSamples < latency)
    {
        zeroSamples(latency - pastKnownSamples);
        pastKnownSamples = latency;
    }
}

// Runs on the audio thread.
void AudioBufferDelay::nextBuffer(juce::AudioBuffer<float>& block)
{
    block.setNotClear();
    nextBuffer(block.getArrayOfWritePointers(), block.getNumChannels(), block.getNumSamples());
}

// Runs on the audio thread.
void AudioBufferDelay::nextBuffer(float* const* data, int numChannels, int numSamples)
{
    writeData(data, numChannels, numSamples, true);
    readData(data, numChannels, numSamples);
}

// Runs on the audio thread.
void AudioBufferDelay::pushBuffer(const juce::AudioBuffer<float>& block)
{
    pushBuffer(block.getArrayOfReadPointers(), block.getNumChannels(), block.getNumSamples());
}

// Runs on the audio thread.
void AudioBufferDelay::pushBuffer(const float* const* data, int numChannels, int numSamples)
{
    writeData(data, numChannels, numSamples, true);
    pastKnownSamples += juce::jmin(juce::jmax(0, numSamples), std::numeric_limits<int>::max() - pastKnownSamples);
    // Dropped without zeroing: the ring keeps the older input as history, so a
    // later, longer delay still reads the real past samples.
    advanceReadPointer(juce::jmin(samplesAvailable, juce::jmax(0, numSamples)));
}

// Runs on the audio thread.
void AudioBufferDelay::getDelayedBuffer(juce::AudioBuffer<float>& dest, int delay) const
{
    const int numSamples = dest.getNumSamples();
    const int channels = juce::jmin(dest.getNumChannels(), getNumChannels());
    if (numSamples <= 0 || channels <= 0)
        return;

    delay = juce::jmax(0, delay);
    const int capacity = getSpaceAvailable();
    const int known = juce::jlimit(0, numSamples, capacity - delay);
    const int unknown = numSamples - known;

    if (unknown > 0)
        for (int c = 0; c < channels; ++c)
            dest.clear(c, 0, unknown);

    copyRingTo(wrap(writePosition - delay - known), dest, unknown, known);
}

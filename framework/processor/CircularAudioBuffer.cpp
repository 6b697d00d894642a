#include "framework/processor/CircularAudioBuffer.h"

using juce::FloatVectorOperations;

CircularAudioBuffer::CircularAudioBuffer()
    : storage(2, 1)
{
    storage.clear();
}

void CircularAudioBuffer::setNumChannels(int numChannels)
{
    numChannels = juce::jmax(0, numChannels);
    if (numChannels != storage.getNumChannels())
        storage.setSize(numChannels, storage.getNumSamples(), true, true, false);
}

// Message thread when sizing; on the audio thread only when a write does not
// fit, which a prepared block delay never meets.
void CircularAudioBuffer::reserveSpace(int numSamples)
{
    const int oldCapacity = getSpaceAvailable();
    if (oldCapacity >= numSamples)
        return;

    juce::AudioBuffer<float> grown(storage.getNumChannels(), numSamples);
    grown.clear();

    const int held = juce::jlimit(0, oldCapacity, samplesAvailable);
    if (! storage.hasBeenCleared() && grown.getNumChannels() > 0)
    {
        // The held samples go to the front in order. The older history that
        // was still in the ring goes just behind them (wrapping to the end),
        // so that moving the read position back after a growth still finds
        // the real past input rather than samples out of place.
        int src = wrap(readPosition + held);                    // oldest sample in the ring
        int dst = (numSamples - (oldCapacity - held)) % numSamples; // where it lands
        int remaining = oldCapacity;
        while (remaining > 0)
        {
            const int run = juce::jmin(remaining, oldCapacity - src, numSamples - dst);
            for (int c = 0; c < grown.getNumChannels(); ++c)
                FloatVectorOperations::copy(grown.getWritePointer(c, dst), storage.getReadPointer(c, src), run);
            remaining -= run;
            src = (src + run) % oldCapacity;
            dst = (dst + run) % numSamples;
        }
    }

    writePosition = held;
    readPosition = 0;
    samplesAvailable = held;
    std::swap(storage, grown);
}

// Runs on the audio thread (through the block delay).
void CircularAudioBuffer::advanceWritePointer(int numSamples)
{
    if (numSamples < 0)
        return;
    samplesAvailable += numSamples;
    writePosition = wrap(writePosition + numSamples);
}

// Runs on the audio thread (through the block delay).
void CircularAudioBuffer::advanceReadPointer(int numSamples)
{
    samplesAvailable = juce::jmax(0, samplesAvailable - numSamples);
    readPosition = wrap(readPosition + numSamples);
}

bool CircularAudioBuffer::writeData(const juce::AudioBuffer<float>& block, bool advance)
{
    return writeData(block.getArrayOfReadPointers(), block.getNumChannels(), block.getNumSamples(), advance);
}

// Runs on the audio thread (through the block delay).
bool CircularAudioBuffer::writeData(const float* const* data, int numChannels, int numSamples, bool advance)
{
    return writeOrSum(data, numChannels, numSamples, advance, false);
}

bool CircularAudioBuffer::sumData(const juce::AudioBuffer<float>& block, bool advance)
{
    return sumData(block.getArrayOfReadPointers(), block.getNumChannels(), block.getNumSamples(), advance);
}

bool CircularAudioBuffer::sumData(const float* const* data, int numChannels, int numSamples, bool advance)
{
    return writeOrSum(data, numChannels, numSamples, advance, true);
}

// Runs on the audio thread (through the block delay).
bool CircularAudioBuffer::writeOrSum(const float* const* data, int numChannels, int numSamples, bool advance, bool sum)
{
    numSamples = juce::jmax(0, numSamples);
    reserveSpace(samplesAvailable + numSamples);

    const int channels = juce::jmin(numChannels, getNumChannels());
    if (channels > 0 && numSamples > 0)
    {
        // A ring known to hold zeros has nothing to add to: copy instead.
        const bool addToExisting = sum && ! storage.hasBeenCleared();
        forEachRun(writePosition, numSamples, [&](int index, int offset, int count)
        {
            for (int c = 0; c < channels; ++c)
            {
                if (addToExisting)
                    FloatVectorOperations::add(storage.getWritePointer(c, index), data[c] + offset, count);
                else
                    FloatVectorOperations::copy(storage.getWritePointer(c, index), data[c] + offset, count);
            }
        });
    }

    if (advance)
        advanceWritePointer(numSamples);

    return numChannels == getNumChannels();
}

void CircularAudioBuffer::addZeroedSamples(int numSamples)
{
    if (numSamples <= 0)
        return;

    // Clears in place instead of writing a zeroed block, so no scratch buffer is needed.
    reserveSpace(samplesAvailable + numSamples);
    if (! storage.hasBeenCleared())
    {
        forEachRun(writePosition, numSamples, [&](int index, int, int count)
        {
            for (int c = 0; c < storage.getNumChannels(); ++c)
                FloatVectorOperations::clear(storage.getWritePointer(c, index), count);
        });
    }
    advanceWritePointer(numSamples);
}

// Runs on the audio thread (through the block delay).
int CircularAudioBuffer::readData(juce::AudioBuffer<float>& dest, int numSamples)
{
    const int count = peekData(dest, numSamples);
    removeData(count);
    return count;
}

// Runs on the audio thread (through the block delay).
int CircularAudioBuffer::readData(float* const* data, int numChannels, int numSamples)
{
    juce::AudioBuffer<float> dest(data, numChannels, juce::jmax(0, numSamples));
    return readData(dest, numSamples);
}

// Runs on the audio thread (through the block delay).
int CircularAudioBuffer::peekData(juce::AudioBuffer<float>& dest, int numSamples)
{
    const int count = juce::jmax(0, juce::jmin(samplesAvailable, numSamples));
    if (dest.getNumSamples() < count)
        dest.setSize(dest.getNumChannels(), count, false, false, true);

    copyRingTo(readPosition, dest, 0, count);
    return count;
}

int CircularAudioBuffer::peekData(float* const* data, int numChannels, int numSamples)
{
    juce::AudioBuffer<float> dest(data, numChannels, juce::jmax(0, numSamples));
    return peekData(dest, numSamples);
}

// Runs on the audio thread (through the block delay).
int CircularAudioBuffer::removeData(int numSamples)
{
    const int count = juce::jmax(0, juce::jmin(numSamples, samplesAvailable));
    zeroSamples(count);
    advanceReadPointer(count);
    return count;
}

void CircularAudioBuffer::zeroSamples()
{
    storage.clear();   // does nothing when already flagged clear
}

// Runs on the audio thread (through the block delay).
void CircularAudioBuffer::zeroSamples(int numSamples)
{
    const int count = juce::jmin(samplesAvailable, numSamples);
    if (count <= 0 || storage.hasBeenCleared())
        return;

    forEachRun(readPosition, count, [&](int index, int, int run)
    {
        for (int c = 0; c < storage.getNumChannels(); ++c)
            FloatVectorOperations::clear(storage.getWritePointer(c, index), run);
    });
}

// Runs on the audio thread (through the block delay).
void CircularAudioBuffer::copyRingTo(int start, juce::AudioBuffer<float>& dest, int destOffset, int numSamples) const
{
    const int channels = juce::jmin(dest.getNumChannels(), getNumChannels());
    if (channels <= 0 || numSamples <= 0)
        return;

    if (storage.hasBeenCleared())
    {
        if (! dest.hasBeenCleared())
            for (int c = 0; c < channels; ++c)
                dest.clear(c, destOffset, numSamples);
        return;
    }

    forEachRun(start, numSamples, [&](int index, int offset, int count)
    {
        for (int c = 0; c < channels; ++c)
            FloatVectorOperations::copy(dest.getWritePointer(c, destOffset + offset), storage.getReadPointer(c, index), count);
    });
}

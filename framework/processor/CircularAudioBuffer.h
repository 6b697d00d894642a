#pragma once

#include <JuceHeader.h>

// A multichannel ring of float samples that grows on demand and never
// overwrites what it holds: every write first makes room for the samples held
// plus the new ones. Used by one thread at a time, without locks.
//
// Growing allocates, so real-time users size the ring up front (reserveSpace,
// or AudioBufferDelay::prepare) and then stay within that size.
class CircularAudioBuffer
{
public:
    // Two channels of one sample: the capacity is never 0.
    CircularAudioBuffer();
    virtual ~CircularAudioBuffer() = default;

    // Changes the channel count at the same capacity; new channels start silent.
    virtual void setNumChannels(int numChannels);

    // Grows the ring to at least numSamples, keeping what it holds in order.
    virtual void reserveSpace(int numSamples);

    virtual void advanceWritePointer(int numSamples);
    // A negative count moves back, so earlier samples count as held again.
    virtual void advanceReadPointer(int numSamples);

    // Appends one block; returns true when the channel counts match (only the
    // common channels are copied either way).
    virtual bool writeData(const juce::AudioBuffer<float>& block, bool advance);
    virtual bool writeData(const float* const* data, int numChannels, int numSamples, bool advance);

    // As writeData, but adds the block to what the ring holds at those positions.
    virtual bool sumData(const juce::AudioBuffer<float>& block, bool advance);
    virtual bool sumData(const float* const* data, int numChannels, int numSamples, bool advance);

    virtual void addZeroedSamples(int numSamples);

    // Copies the oldest held samples out and consumes them; returns how many.
    virtual int readData(juce::AudioBuffer<float>& dest, int numSamples);
    virtual int readData(float* const* data, int numChannels, int numSamples);

    // Copies without consuming; a destination that is too short is enlarged.
    virtual int peekData(juce::AudioBuffer<float>& dest, int numSamples);
    virtual int peekData(float* const* data, int numChannels, int numSamples);

    // Consumes up to numSamples of the oldest held samples, zeroing them.
    virtual int removeData(int numSamples);

    virtual void zeroSamples();
    virtual void zeroSamples(int numSamples);

    virtual int getSamplesAvailable() const { return samplesAvailable; }
    // The capacity itself, not the room left after the held samples.
    virtual int getSpaceAvailable() const { return storage.getNumSamples(); }
    virtual int getNumChannels() const { return storage.getNumChannels(); }

protected:
    // Calls fn(storageIndex, blockOffset, count) for the one or two runs that a
    // span of numSamples starting at storage index start covers in the ring.
    template <typename Fn>
    void forEachRun(int start, int numSamples, Fn&& fn) const
    {
        const int capacity = storage.getNumSamples();
        const int first = juce::jmin(numSamples, capacity - start);
        if (first > 0)
            fn(start, 0, first);
        if (numSamples > first)
            fn(0, first, numSamples - first);
    }

    int wrap(int index) const
    {
        const int capacity = storage.getNumSamples();
        index %= capacity;
        return index < 0 ? index + capacity : index;
    }

    // Copies numSamples of the ring from storage index start into dest from
    // destOffset on, or clears that part of dest when the ring is known to
    // hold only zeros. Copies the channels both have.
    void copyRingTo(int start, juce::AudioBuffer<float>& dest, int destOffset, int numSamples) const;

    juce::AudioBuffer<float> storage;
    int samplesAvailable = 0;
    int writePosition = 0;
    int readPosition = 0;

private:
    bool writeOrSum(const float* const* data, int numChannels, int numSamples, bool advance, bool sum);

    JUCE_LEAK_DETECTOR(CircularAudioBuffer)
};

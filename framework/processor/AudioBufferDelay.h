#pragma once

#include "framework/processor/CircularAudioBuffer.h"

#include <limits>

// A block delay on the ring buffer: the processor base's dry path, from which
// the host bypass reads the input delayed by the latency the processor reports.
//
// It holds exactly as many samples as its delay, so each push keeps the ring at
// least delay + block size long and a delayed read always finds its samples.
// Real-time use: prepare() on the message thread sizes the ring; after that,
// setLatency() up to the prepared latency, pushBuffer() and getDelayedBuffer()
// with blocks up to the prepared size neither allocate nor lock.
class AudioBufferDelay : private CircularAudioBuffer
{
public:
    AudioBufferDelay() = default;
    ~AudioBufferDelay() override = default;

    using CircularAudioBuffer::setNumChannels;
    using CircularAudioBuffer::reserveSpace;
    using CircularAudioBuffer::advanceWritePointer;
    using CircularAudioBuffer::advanceReadPointer;
    using CircularAudioBuffer::writeData;
    using CircularAudioBuffer::sumData;
    using CircularAudioBuffer::addZeroedSamples;
    using CircularAudioBuffer::readData;
    using CircularAudioBuffer::peekData;
    using CircularAudioBuffer::removeData;
    using CircularAudioBuffer::zeroSamples;
    using CircularAudioBuffer::getSamplesAvailable;
    using CircularAudioBuffer::getSpaceAvailable;
    using CircularAudioBuffer::getNumChannels;

    // Message thread (prepareToPlay): sets the channel count, makes room for a
    // delay of `latency` plus blocks of up to maxBlockSize samples, and starts
    // a fresh stream: silence behind the first block.
    void prepare(int numChannels, int maxBlockSize, int latency);

    // Audio thread: from now on getDelayedBuffer(dest) is the input delayed by
    // exactly `latency` samples. Allocation-free while latency + block size
    // fits the ring; a larger latency grows it rather than read wrong samples.
    void setLatency(int latency);
    int getDelaySamples() const { return delaySamples; }

    // Audio thread: replaces the block in place by the block as it was
    // getSamplesAvailable() samples earlier.
    void nextBuffer(juce::AudioBuffer<float>& block);
    void nextBuffer(float* const* data, int numChannels, int numSamples);

    // Audio thread: appends the block and drops as many of the oldest samples,
    // so the number held stays the delay.
    void pushBuffer(const juce::AudioBuffer<float>& block);
    void pushBuffer(const float* const* data, int numChannels, int numSamples);

    // Audio thread: a block went by without being pushed, which costs nothing
    // to a delay of 0 (it reads only the block pushed just before). The ring
    // no longer leads up to the stream's present, so a later, longer delay
    // hears silence where the missing input would have been, never older input.
    void skipBlock() { pastKnownSamples = 0; }

    // Audio thread: fills dest with the samples that end `delay` samples before
    // the newest pushed one; consumes nothing. Samples older than the ring
    // holds come out as silence.
    void getDelayedBuffer(juce::AudioBuffer<float>& dest, int delay) const;
    void getDelayedBuffer(juce::AudioBuffer<float>& dest) const { getDelayedBuffer(dest, delaySamples); }

private:
    int delaySamples = 0;
    // How many of the samples before the write position are the stream's
    // real past (or the silence it started from), without a skipped block.
    int pastKnownSamples = std::numeric_limits<int>::max();

    JUCE_LEAK_DETECTOR(AudioBufferDelay)
};

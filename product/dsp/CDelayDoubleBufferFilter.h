#pragma once

#include <JuceHeader.h>

#include <algorithm>
#include <atomic>

// One channel's delay line with two taps. A delay change never jumps: the
// line crossfades from the tap in use (delayA) to the new one (delayB), adding
// 0.0001 to the fade per sample, so a change takes about 10000 samples. A
// crossfade starts only at a block end and is never interrupted; a request
// made meanwhile waits, and only the latest request counts.
//
// The ring is allocated once (allocate, message thread); process() neither
// allocates nor locks. setPendingDelay() may be called from any thread.
template <typename SampleType>
class CDelayDoubleBufferFilter
{
public:
    static constexpr int knDefaultSize = 960000;
    static constexpr int knNoRequest = -1;

    CDelayDoubleBufferFilter() = default;
    virtual ~CDelayDoubleBufferFilter() { size = 0; }

    // Message thread, before processing: a zeroed ring of ringSize + 1 samples,
    // delay 0, no crossfade.
    void allocate(int ringSize = knDefaultSize)
    {
        ringSize = juce::jmax(0, ringSize);
        buffer.calloc((size_t) ringSize + 1);
        size = ringSize;
        delayA = 0;
        delayB = 0;
        fadePosition = 0.0f;
        writeIndex = 0;
        pendingDelay.store(0, std::memory_order_relaxed);
    }

    // Any thread: asks for a new delay in samples, taken up at the end of the
    // next block that finds no crossfade running. Out-of-range values are held
    // to what the ring can give (0 .. ring length).
    void setPendingDelay(int delaySamples)
    {
        pendingDelay.store(juce::jlimit(0, juce::jmax(0, size), delaySamples), std::memory_order_release);
    }

    // Runs on the audio thread: delays one channel's block in place.
    void process(SampleType* samples, int numSamples)
    {
        if (size <= 0 || buffer == nullptr)
            return;   // never allocated: leave the signal as it is

        if (fadePosition == 0.0f)
            processSteady(samples, numSamples);   // only a block end can start a crossfade
        else
            processSampleBySample(samples, numSamples);

        takeUpPendingDelay();
    }

    int getSize() const { return size; }
    int getDelayA() const { return delayA; }
    int getDelayB() const { return delayB; }
    float getFadePosition() const { return fadePosition; }
    bool isCrossfading() const { return fadePosition > 0.0f; }
    int getPendingDelay() const { return pendingDelay.load(std::memory_order_acquire); }

private:
    // Runs on the audio thread. One tap, so whole runs are copied: the block
    // goes into the ring, then the output comes out delayA samples behind.
    // Chunks of at most ring length - delayA never overwrite a sample that the
    // same chunk still has to read.
    void processSteady(SampleType* samples, int numSamples)
    {
        const int ringLength = size + 1;
        SampleType* const ring = buffer.get();

        for (int done = 0; done < numSamples;)
        {
            const int chunk = juce::jmin(numSamples - done, ringLength - delayA);
            SampleType* const block = samples + done;

            const int writeStart = writeIndex + 1 == ringLength ? 0 : writeIndex + 1;
            const int firstWrite = juce::jmin(chunk, ringLength - writeStart);
            std::copy_n(block, firstWrite, ring + writeStart);
            std::copy_n(block + firstWrite, chunk - firstWrite, ring);

            int readStart = writeStart - delayA;
            if (readStart < 0)
                readStart += ringLength;
            const int firstRead = juce::jmin(chunk, ringLength - readStart);
            std::copy_n(ring + readStart, firstRead, block);
            std::copy_n(ring, chunk - firstRead, block + firstRead);

            writeIndex = (writeStart + chunk - 1) % ringLength;
            done += chunk;
        }
    }

    // Runs on the audio thread: the crossfade, one sample at a time.
    void processSampleBySample(SampleType* samples, int numSamples)
    {
        const int ringLength = size + 1;
        SampleType* const ring = buffer.get();

        for (int i = 0; i < numSamples; ++i)
        {
            writeIndex = writeIndex >= size ? 0 : writeIndex + 1;
            ring[writeIndex] = samples[i];

            int indexA = writeIndex - delayA;
            if (indexA < 0)
                indexA += ringLength;
            const SampleType a = ring[indexA];

            const float f = fadePosition;
            if (f > 0.0f)
            {
                int indexB = writeIndex - delayB;
                if (indexB < 0)
                    indexB += ringLength;
                const SampleType b = ring[indexB];

                const float next = f + 0.0001f;
                if (next >= 1.0f)
                {
                    std::swap(delayA, delayB);
                    fadePosition = 0.0f;
                }
                else
                {
                    fadePosition = next;
                }

                // The sample on which the fade ends is still a mix.
                samples[i] = (SampleType) (a * (1.0f - f) + b * f);
            }
            else
            {
                samples[i] = a;
            }
        }
    }

    // Runs on the audio thread, at a block end.
    void takeUpPendingDelay()
    {
        if (fadePosition != 0.0f)
            return;

        int requested = pendingDelay.load(std::memory_order_acquire);
        if (requested == knNoRequest || requested == delayA)
            return;   // a request for the delay in use stays pending and does nothing

        // Clears the request only if no newer one came in meanwhile; a newer
        // one is then taken up at the next block end instead of being lost.
        if (pendingDelay.compare_exchange_strong(requested, knNoRequest, std::memory_order_acq_rel))
        {
            delayB = requested;
            fadePosition = 0.0001f;
        }
    }

    int size = 0;
    int delayA = 0;
    int delayB = 0;
    float fadePosition = 0.0f;
    std::atomic<int> pendingDelay { knNoRequest };
    juce::HeapBlock<SampleType> buffer;
    int writeIndex = 0;

    JUCE_DECLARE_NON_COPYABLE(CDelayDoubleBufferFilter)
};

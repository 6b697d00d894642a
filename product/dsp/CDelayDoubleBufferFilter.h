#pragma once

#include "framework/processor/BlockPeak.h"
#include "product/dsp/CrossfadeMix.h"

#include <JuceHeader.h>

#include <algorithm>
#include <atomic>
#include <type_traits>
#include <vector>

// The weight of the incoming tap on each sample of a crossfade: 0.0001 at the
// first sample, then 0.0001 more per sample, summed in single precision as a
// running fade would be, up to the last value below 1 (the sample on which the
// fade ends). Every crossfade follows these same steps, so they are made once.
inline const std::vector<float>& crossfadeSteps()
{
    static const std::vector<float> steps = [] {
        std::vector<float> weights;
        for (float f = 0.0001f; f < 1.0f; f = f + 0.0001f)
            weights.push_back(f);
        return weights;
    }();
    return steps;
}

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
        touchEveryPage((size_t) ringSize + 1);
        size = ringSize;
        delayA = 0;
        delayB = 0;
        fadePosition = 0.0f;
        writeIndex = 0;
        fadeIndex = 0;
        const auto& steps = crossfadeSteps();
        fadeWeights = steps.data();
        fadeLength = (int) steps.size();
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
        processAndMeasure(samples, numSamples, nullptr);
    }

    // Runs on the audio thread: as process(), and raises *inputPeak to the
    // largest magnitude of the block's input, measured while the input is
    // written into the ring anyway. Returns false, leaving *inputPeak, when
    // the line was never allocated.
    bool processAndMeasure(SampleType* samples, int numSamples, float* inputPeak)
    {
        if (size <= 0 || buffer == nullptr)
            return false;   // never allocated: leave the signal as it is

        int done = 0;
        if (fadePosition != 0.0f)
            done = processCrossfade(samples, numSamples, inputPeak);
        if (done < numSamples)
            processSteady(samples + done, numSamples - done, inputPeak);   // only a block end can start a crossfade

        takeUpPendingDelay();
        prefetchNextWrite(numSamples);
        return true;
    }

    int getSize() const { return size; }
    int getDelayA() const { return delayA; }
    int getDelayB() const { return delayB; }
    float getFadePosition() const { return fadePosition; }
    bool isCrossfading() const { return fadePosition > 0.0f; }
    int getPendingDelay() const { return pendingDelay.load(std::memory_order_acquire); }

private:
    // Runs on the audio thread: copies a run of at most the ring's length
    // after writeIndex, wrapping at the ring's end; returns where it starts.
    // writeIndex is left for the caller to move past the run.
    int appendToRing(const SampleType* block, int count, SampleType* ring, int ringLength, float* inputPeak) const
    {
        const int writeStart = writeIndex + 1 == ringLength ? 0 : writeIndex + 1;
        const int firstWrite = juce::jmin(count, ringLength - writeStart);
        copyToRing(block, ring + writeStart, firstWrite, inputPeak);
        copyToRing(block + firstWrite, ring, count - firstWrite, inputPeak);
        return writeStart;
    }

    // Runs on the audio thread.
    static void copyToRing(const SampleType* source, SampleType* dest, int count, float* inputPeak)
    {
        if constexpr (std::is_same_v<SampleType, float>)
        {
            if (inputPeak != nullptr)
            {
                if (count > 0)
                    *inputPeak = juce::jmax(*inputPeak, BlockPeak::absoluteWhileCopying(source, dest, count));
                return;
            }
        }
        else
        {
            for (int i = 0; inputPeak != nullptr && i < count; ++i)
                *inputPeak = juce::jmax(*inputPeak, (float) std::abs(source[i]));
        }
        std::copy_n(source, count, dest);
    }

    // Message thread. A large zeroed allocation gets its memory only when a
    // page is first written; writing every page now keeps those page faults
    // (tens of microseconds each) off the audio thread's first pass round
    // the ring.
    void touchEveryPage(size_t count)
    {
        constexpr size_t samplesPerPage = 4096 / sizeof(SampleType);
        volatile SampleType* const ring = buffer.get();
        for (size_t i = 0; i < count; i += samplesPerPage)
            ring[i] = SampleType();
    }

    // Runs on the audio thread. One tap, so whole runs are copied: the block
    // goes into the ring, then the output comes out delayA samples behind.
    // Chunks of at most ring length - delayA never overwrite a sample that the
    // same chunk still has to read.
    void processSteady(SampleType* samples, int numSamples, float* inputPeak)
    {
        const int ringLength = size + 1;
        SampleType* const ring = buffer.get();

        for (int done = 0; done < numSamples;)
        {
            const int chunk = juce::jmin(numSamples - done, ringLength - delayA);
            SampleType* const block = samples + done;

            const int writeStart = appendToRing(block, chunk, ring, ringLength, inputPeak);

            // At delay 0 the output is the sample just written: the block stays as it is.
            if (delayA != 0)
            {
                int readStart = writeStart - delayA;
                if (readStart < 0)
                    readStart += ringLength;
                const int firstRead = juce::jmin(chunk, ringLength - readStart);
                std::copy_n(ring + readStart, firstRead, block);
                std::copy_n(ring, chunk - firstRead, block + firstRead);
            }

            writeIndex = (writeStart + chunk - 1) % ringLength;
            done += chunk;
        }
    }

    // Runs on the audio thread: the crossfade part of a block, up to the block
    // end or the sample on which the fade ends (still a mix), whichever comes
    // first; returns the samples done. The block is written into the ring in
    // whole runs, then each output is a mix of the two taps with the fade's
    // weight for that sample, taken from the table of the fade's steps.
    int processCrossfade(SampleType* samples, int numSamples, float* inputPeak)
    {
        const int ringLength = size + 1;
        SampleType* const ring = buffer.get();
        const int count = juce::jmin(numSamples, fadeLength - fadeIndex);
        const float* const weights = fadeWeights + fadeIndex;

        // Chunks of at most ring length - the longer tap never overwrite a
        // sample that the same chunk still has to read.
        const int longerTap = juce::jmax(delayA, delayB);
        for (int done = 0; done < count;)
        {
            const int chunk = juce::jmin(count - done, ringLength - longerTap);
            SampleType* const block = samples + done;

            const int writeStart = appendToRing(block, chunk, ring, ringLength, inputPeak);

            for (int pos = 0; pos < chunk;)
            {
                int write = writeStart + pos;
                if (write >= ringLength)
                    write -= ringLength;
                int indexA = write - delayA;
                if (indexA < 0)
                    indexA += ringLength;
                int indexB = write - delayB;
                if (indexB < 0)
                    indexB += ringLength;
                const int run = juce::jmin(chunk - pos, ringLength - indexA, ringLength - indexB);
                mix(block + pos, ring + indexA, ring + indexB, weights + done + pos, run);
                pos += run;
            }

            writeIndex = (writeStart + chunk - 1) % ringLength;
            done += chunk;
        }

        fadeIndex += count;
        if (fadeIndex >= fadeLength)
        {
            std::swap(delayA, delayB);
            fadePosition = 0.0f;
            fadeIndex = 0;
        }
        else
        {
            fadePosition = fadeWeights[fadeIndex];
        }
        return count;
    }

    // Runs on the audio thread: a plain loop the compiler vectorises.
    static void mix(SampleType* out, const SampleType* a, const SampleType* b, const float* weights, int numSamples)
    {
        if constexpr (std::is_same_v<SampleType, float>)
        {
            crossfadeMix(out, a, b, weights, numSamples);   // built for the widest vectors the processor has
        }
        else
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const float f = weights[i];
                out[i] = (SampleType) (a[i] * (1.0f - f) + b[i] * f);
            }
        }
    }

    // Runs on the audio thread, at a block end. The ring is far larger than
    // the caches, so the place the next block writes to was last touched long
    // ago; asking for it now lets the memory fetch overlap with whatever runs
    // until then, instead of stalling the next block's writes.
    void prefetchNextWrite(int numSamples)
    {
        const int ringLength = size + 1;
        const int start = writeIndex + 1 == ringLength ? 0 : writeIndex + 1;
        const int count = juce::jmin(numSamples, ringLength);
        constexpr int samplesPerLine = 64 / (int) sizeof(SampleType);
        for (int i = 0; i < count; i += samplesPerLine)
        {
            int index = start + i;
            if (index >= ringLength)
                index -= ringLength;
            prefetchForWrite(buffer.get() + index);
        }
    }

    static void prefetchForWrite(const SampleType* address)
    {
       #if defined(__GNUC__) || defined(__clang__)
        __builtin_prefetch(address, 1);
       #else
        juce::ignoreUnused(address);
       #endif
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
            fadeIndex = 0;
            fadePosition = fadeWeights[0];
        }
    }

    int size = 0;
    int delayA = 0;
    int delayB = 0;
    float fadePosition = 0.0f;
    std::atomic<int> pendingDelay { knNoRequest };
    juce::HeapBlock<SampleType> buffer;
    int writeIndex = 0;

    // The fade's weight for every sample of a crossfade (shared, made once by
    // the first allocate()), and how far the running crossfade has come.
    const float* fadeWeights = nullptr;
    int fadeLength = 0;
    int fadeIndex = 0;

    JUCE_DECLARE_NON_COPYABLE(CDelayDoubleBufferFilter)
};

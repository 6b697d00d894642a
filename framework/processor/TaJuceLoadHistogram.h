#pragma once

#include <JuceHeader.h>

#include <atomic>

// How much of each block's real-time budget the processing used, counted per
// whole percent from 0 to 200 (200 also holds everything slower). Written by
// the audio thread, read and cleared by the diagnostics overlay; the buckets
// are relaxed atomics so neither side ever waits.
class TaJuceLoadHistogram
{
public:
    static constexpr int numBuckets = 201;

    using TickFunction = juce::int64 (*)();

    TaJuceLoadHistogram();

    // A time stamp for the start or end of the processing.
    // Runs on the audio thread.
    juce::int64 getTicks() const { return m_fnpTicks(); }

    // Counts one block that ran from startTicks to endTicks. Blocks without
    // samples or sample rate are not counted.
    // Runs on the audio thread: integer arithmetic only.
    void addBlock(juce::int64 startTicks, juce::int64 endTicks, int numSamples, double sampleRate);

    // The bucket a block belongs to, or -1 when it cannot be measured (no
    // samples, no sample rate, or a block shorter than one tick).
    static int getBucketForBlock(juce::int64 elapsedTicks, juce::int64 ticksPerSecond, int numSamples, double sampleRate);

    int getCount(int bucket) const;
    void clear();

    // Replaces the tick source (tests); null restores the default, which counts
    // in JUCE's high-resolution ticks.
    void setClock(TickFunction fnpTicks, juce::int64 ticksPerSecond);

private:
    static juce::int64 getBlockTicks(juce::int64 ticksPerSecond, int numSamples, double sampleRate);
    static int getBucketForBlockTicks(juce::int64 elapsedTicks, juce::int64 blockTicks);

    std::atomic<juce::int32> m_anBuckets[numBuckets];
    TickFunction m_fnpTicks;
    juce::int64 m_nTicksPerSecond;

    // The last block's length and rate and its duration in ticks (audio thread).
    int m_nCachedNumSamples = -1;
    double m_dCachedSampleRate = 0.0;
    juce::int64 m_nCachedBlockTicks = 0;
};

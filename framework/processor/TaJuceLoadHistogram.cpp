#include "framework/processor/TaJuceLoadHistogram.h"

TaJuceLoadHistogram::TaJuceLoadHistogram()
{
    clear();
    setClock(nullptr, 0);
}

// Runs on the audio thread.
void TaJuceLoadHistogram::addBlock(juce::int64 startTicks, juce::int64 endTicks, int numSamples, double sampleRate)
{
    // Blocks keep their length and rate, so the block's duration in ticks is
    // worked out again only when one of them changes.
    if (numSamples != m_nCachedNumSamples || sampleRate != m_dCachedSampleRate)
    {
        m_nCachedNumSamples = numSamples;
        m_dCachedSampleRate = sampleRate;
        m_nCachedBlockTicks = getBlockTicks(m_nTicksPerSecond, numSamples, sampleRate);
    }

    const int bucket = getBucketForBlockTicks(endTicks - startTicks, m_nCachedBlockTicks);
    if (bucket >= 0)
        m_anBuckets[bucket].fetch_add(1, std::memory_order_relaxed);
}

// Runs on the audio thread. 0 when a block cannot be measured.
juce::int64 TaJuceLoadHistogram::getBlockTicks(juce::int64 ticksPerSecond, int numSamples, double sampleRate)
{
    if (numSamples <= 0 || sampleRate <= 0.0)
        return 0;
    return juce::jmax((juce::int64) 0, (juce::int64) ((double) ticksPerSecond * (numSamples / sampleRate)));
}

// Runs on the audio thread.
int TaJuceLoadHistogram::getBucketForBlockTicks(juce::int64 elapsedTicks, juce::int64 blockTicks)
{
    if (blockTicks <= 0)
        return -1;
    const juce::int64 load = juce::jmax((juce::int64) 0, elapsedTicks) * 100 / blockTicks;
    return (int) juce::jmin(load, (juce::int64) (numBuckets - 1));
}

// Runs on the audio thread.
int TaJuceLoadHistogram::getBucketForBlock(juce::int64 elapsedTicks, juce::int64 ticksPerSecond, int numSamples, double sampleRate)
{
    return getBucketForBlockTicks(elapsedTicks, getBlockTicks(ticksPerSecond, numSamples, sampleRate));
}

int TaJuceLoadHistogram::getCount(int bucket) const
{
    if (! juce::isPositiveAndBelow(bucket, numBuckets))
        return 0;
    return m_anBuckets[bucket].load(std::memory_order_relaxed);
}

void TaJuceLoadHistogram::clear()
{
    for (auto& bucket : m_anBuckets)
        bucket.store(0, std::memory_order_relaxed);
}

void TaJuceLoadHistogram::setClock(TickFunction fnpTicks, juce::int64 ticksPerSecond)
{
    if (fnpTicks == nullptr || ticksPerSecond <= 0)
    {
        m_fnpTicks = &juce::Time::getHighResolutionTicks;
        m_nTicksPerSecond = juce::Time::getHighResolutionTicksPerSecond();
    }
    else
    {
        m_fnpTicks = fnpTicks;
        m_nTicksPerSecond = ticksPerSecond;
    }
    m_nCachedNumSamples = -1;   // the block duration is in the old clock's ticks
}

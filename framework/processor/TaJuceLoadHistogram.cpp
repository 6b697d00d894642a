#include "framework/processor/TaJuceLoadHistogram.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #include <cpuid.h>
 #include <x86intrin.h>
 #define TAJUCE_HISTOGRAM_USES_TSC 1
#else
 #define TAJUCE_HISTOGRAM_USES_TSC 0
#endif

namespace
{
#if TAJUCE_HISTOGRAM_USES_TSC
// The processor's time-stamp counter, read in a third of the time the system
// clock takes (two reads every block), and turned into JUCE's high-resolution
// ticks so the histogram's figures and interface stay as they were. Used only
// where the counter runs at one rate whatever the power state (an invariant
// TSC); it is measured against JUCE's clock once, over 5 ms.
struct TscClock
{
    bool usable = false;
    unsigned long long base = 0;
    unsigned long long ticksPerCount32 = 0;   // JUCE ticks per counter step, times 2^32
    juce::int64 baseTicks = 0;

    TscClock()
    {
        unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
        if (__get_cpuid(0x80000000u, &eax, &ebx, &ecx, &edx) == 0 || eax < 0x80000007u)
            return;
        __get_cpuid(0x80000007u, &eax, &ebx, &ecx, &edx);
        if ((edx & (1u << 8)) == 0)
            return;

        const juce::int64 ticksPerSecond = juce::Time::getHighResolutionTicksPerSecond();
        const juce::int64 t0 = juce::Time::getHighResolutionTicks();
        const unsigned long long c0 = __rdtsc();
        juce::int64 t1 = t0;
        while (t1 - t0 < ticksPerSecond / 200)
            t1 = juce::Time::getHighResolutionTicks();
        const unsigned long long c1 = __rdtsc();
        if (c1 <= c0 || t1 <= t0)
            return;

        ticksPerCount32 = (unsigned long long) (((unsigned __int128) (t1 - t0) << 32) / (c1 - c0));
        base = c1;
        baseTicks = t1;
        usable = ticksPerCount32 > 0;
    }

    static const TscClock& get()
    {
        static const TscClock clock;
        return clock;
    }
};

// Runs on the audio thread.
juce::int64 tscTicks()
{
    const auto& clock = TscClock::get();
    const unsigned long long count = __rdtsc() - clock.base;
    return clock.baseTicks + (juce::int64) (((unsigned __int128) count * clock.ticksPerCount32) >> 32);
}
#endif

TaJuceLoadHistogram::TickFunction defaultTicks()
{
#if TAJUCE_HISTOGRAM_USES_TSC
    if (TscClock::get().usable)
        return &tscTicks;
#endif
    return &juce::Time::getHighResolutionTicks;
}
}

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
        m_fnpTicks = defaultTicks();
        m_nTicksPerSecond = juce::Time::getHighResolutionTicksPerSecond();
    }
    else
    {
        m_fnpTicks = fnpTicks;
        m_nTicksPerSecond = ticksPerSecond;
    }
    m_nCachedNumSamples = -1;   // the block duration is in the old clock's ticks
}

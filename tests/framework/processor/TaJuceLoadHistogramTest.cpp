#include "framework/processor/TaJuceLoadHistogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// A tick source the test moves by hand: one tick per microsecond.
juce::int64 g_nFakeTicks = 0;
juce::int64 fakeTicks() { return g_nFakeTicks; }
constexpr juce::int64 fakeTicksPerSecond = 1000000;

int onlyFilledBucket(const TaJuceLoadHistogram& histogram)
{
    int found = -1;
    for (int i = 0; i < TaJuceLoadHistogram::numBuckets; ++i)
    {
        if (histogram.getCount(i) == 0)
            continue;
        if (found >= 0)
            return -2;
        found = i;
    }
    return found;
}
}

TEST(TaJuceLoadHistogram, BlocksLandInTheBucketOfTheirLoad)
{
    struct Case
    {
        double fractionOfBlock;
        int bucket;
    };
    // 480 samples at 48 kHz: a block of 10 ms, 10000 ticks.
    const Case cases[] = {
        { 3.5, 200 }, { 2.0, 200 }, { 1.99, 199 }, { 1.0, 100 }, { 0.5, 50 }, { 0.004, 0 }, { 0.0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fractionOfBlock);
        TaJuceLoadHistogram histogram;
        histogram.setClock(&fakeTicks, fakeTicksPerSecond);

        g_nFakeTicks = 123456;
        const auto t0 = histogram.getTicks();
        g_nFakeTicks += (juce::int64) std::llround(10000 * c.fractionOfBlock);
        histogram.addBlock(t0, histogram.getTicks(), 480, 48000.0);

        EXPECT_EQ(onlyFilledBucket(histogram), c.bucket);
        EXPECT_EQ(histogram.getCount(c.bucket), 1);
    }
}

TEST(TaJuceLoadHistogram, BlocksThatCannotBeMeasuredAreNotCounted)
{
    TaJuceLoadHistogram histogram;
    histogram.setClock(&fakeTicks, fakeTicksPerSecond);

    histogram.addBlock(0, 5000, 0, 48000.0);      // no samples
    histogram.addBlock(0, 5000, 480, 0.0);        // no sample rate
    histogram.addBlock(0, 5000, 1, 4.0e6);        // shorter than one tick
    EXPECT_EQ(onlyFilledBucket(histogram), -1);

    histogram.addBlock(5000, 4000, 480, 48000.0); // a clock that went back counts as no load
    EXPECT_EQ(onlyFilledBucket(histogram), 0);
}

TEST(TaJuceLoadHistogram, CountsAddUpAndClear)
{
    TaJuceLoadHistogram histogram;
    histogram.setClock(&fakeTicks, fakeTicksPerSecond);

    for (int i = 0; i < 3; ++i)
        histogram.addBlock(0, 2500, 480, 48000.0);
    histogram.addBlock(0, 7500, 480, 48000.0);

    EXPECT_EQ(histogram.getCount(25), 3);
    EXPECT_EQ(histogram.getCount(75), 1);
    EXPECT_EQ(histogram.getCount(-1), 0);
    EXPECT_EQ(histogram.getCount(201), 0);

    histogram.clear();
    EXPECT_EQ(onlyFilledBucket(histogram), -1);
}

TEST(TaJuceLoadHistogram, RealClockMeasuresAQuickBlockNearZero)
{
    TaJuceLoadHistogram histogram;
    const auto t0 = histogram.getTicks();
    histogram.addBlock(t0, histogram.getTicks(), 48000, 48000.0); // a one-second block
    EXPECT_EQ(onlyFilledBucket(histogram), 0);
}

// The default clock may count in a cheaper unit underneath, but what it gives
// must be JUCE's high-resolution ticks: the same interval read on both clocks
// agrees to within 1 % (the best of a few tries, so that a read delayed by the
// scheduler does not count).
TEST(TaJuceLoadHistogram, TheDefaultClockCountsInJuceTicks)
{
    TaJuceLoadHistogram histogram;
    double bestError = 1.0;
    for (int attempt = 0; attempt < 5 && bestError > 0.01; ++attempt)
    {
        const auto juce0 = juce::Time::getHighResolutionTicks();
        const auto own0 = histogram.getTicks();
        juce::Thread::sleep(30);
        const auto own1 = histogram.getTicks();
        const auto juce1 = juce::Time::getHighResolutionTicks();
        bestError = std::min(bestError, std::abs((double) (own1 - own0) / (double) (juce1 - juce0) - 1.0));
    }
    EXPECT_LT(bestError, 0.01);
}

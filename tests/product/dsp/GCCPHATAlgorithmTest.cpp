#include "product/dsp/GCCPHATAlgorithm.h"
#include "support/DspTestSignals.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr int kAlignmentFftSize = 32768;
}

TEST(GCCPHATAlgorithm, FindsLagAndPolarityOfShiftedCopies)
{
    // second = sign x first delayed by `lag` samples, optionally buried in independent noise.
    struct Case
    {
        const char* what;
        int lag;
        float sign;
        bool addNoise;
    };

    const Case cases[] = {
        { "identical", 0, 1.0f, false },
        { "negated", 0, -1.0f, false },
        { "100 later", 100, 1.0f, false },
        { "100 earlier", -100, 1.0f, false },
        { "negated and 2500 later", 2500, -1.0f, false },
        { "6000 earlier", -6000, 1.0f, false },
        { "300 later through noise", 300, 1.0f, true },
        { "negated and 700 earlier through noise", -700, -1.0f, true },
    };

    const auto source = DspTestSignals::whiteNoise(120000, 1);
    const auto interference = DspTestSignals::whiteNoise(120000, 2);
    constexpr int start = 40000;

    GCCPHATAlgorithm gccPhat(kAlignmentFftSize);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);

        std::vector<float> second(source.size());
        for (size_t i = 0; i < source.size(); ++i)
            second[i] = c.sign * source[i] + (c.addNoise ? 0.8f * interference[i] : 0.0f);

        const auto result = gccPhat.performGCCPHAT(source.data() + start, second.data() + start - c.lag);

        EXPECT_EQ(result.lag, c.lag);
        EXPECT_EQ(result.inverted, c.sign < 0.0f);
        EXPECT_EQ(result.peak < 0.0f, c.sign < 0.0f);
        EXPECT_GT(std::abs(result.peak), c.addNoise ? 0.05f : 0.3f);
    }
}

TEST(GCCPHATAlgorithm, IdenticalAndNegatedStretchesPeakWithTheSameMagnitude)
{
    const auto source = DspTestSignals::whiteNoise(kAlignmentFftSize, 9);
    std::vector<float> negated(source.size());
    for (size_t i = 0; i < source.size(); ++i)
        negated[i] = -source[i];

    GCCPHATAlgorithm gccPhat(kAlignmentFftSize);
    const auto same = gccPhat.performGCCPHAT(source.data(), source.data());
    const auto flipped = gccPhat.performGCCPHAT(source.data(), negated.data());

    EXPECT_EQ(same.lag, 0);
    EXPECT_FALSE(same.inverted);
    EXPECT_GT(same.peak, 0.9f);
    EXPECT_LE(same.peak, 1.0f + 1e-5f);

    EXPECT_EQ(flipped.lag, 0);
    EXPECT_TRUE(flipped.inverted);
    EXPECT_NEAR(flipped.peak, -same.peak, 1e-6f);
}

TEST(GCCPHATAlgorithm, ImpulsePairsGiveExactLagsUpToTheEdgesOfTheRange)
{
    // With one impulse in each stretch the phase transform leaves a single
    // unit spike at the lag, which checks the wrap of late indices into
    // negative lags right up to the ends a windowed stretch can reach (the
    // end points of the Hann windows are zero).
    constexpr int M = 256;
    constexpr int h = M / 2;

    struct Case
    {
        int firstAt, secondAt;
        float secondSign;
    };

    const Case cases[] = {
        { 10, 10, 1.0f },
        { 1, h - 2, 1.0f },
        { h - 1, 1, 1.0f },
        { 40, 20, -1.0f },
        { 64, 65, 1.0f },
    };

    GCCPHATAlgorithm gccPhat(M);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.firstAt << " -> " << c.secondAt);
        std::vector<float> first(h + 1, 0.0f), second(h, 0.0f);
        first[static_cast<size_t>(c.firstAt)] = 1.0f;
        second[static_cast<size_t>(c.secondAt)] = c.secondSign;

        const auto result = gccPhat.performGCCPHAT(first.data(), second.data());

        EXPECT_EQ(result.lag, c.secondAt - c.firstAt);
        EXPECT_EQ(result.inverted, c.secondSign < 0.0f);
        EXPECT_NEAR(result.peak, c.secondSign, 1e-5f);
    }
}

TEST(GCCPHATAlgorithm, WithoutUsableInputThereIsNoCorrelation)
{
    const std::vector<float> silence(kAlignmentFftSize, 0.0f);
    const auto noise = DspTestSignals::whiteNoise(kAlignmentFftSize, 4);

    const auto expectNoCorrelation = [](const GccPhatResult& result) {
        EXPECT_EQ(result.lag, 0);
        EXPECT_FALSE(result.inverted);
        EXPECT_EQ(result.peak, 0.0f);
    };

    GCCPHATAlgorithm gccPhat(kAlignmentFftSize);
    {
        SCOPED_TRACE("silence");
        expectNoCorrelation(gccPhat.performGCCPHAT(silence.data(), silence.data()));
    }
    {
        SCOPED_TRACE("silence against noise");
        expectNoCorrelation(gccPhat.performGCCPHAT(silence.data(), noise.data()));
    }
    {
        SCOPED_TRACE("missing input");
        expectNoCorrelation(gccPhat.performGCCPHAT(nullptr, noise.data()));
        expectNoCorrelation(gccPhat.performGCCPHAT(noise.data(), nullptr));
    }
    {
        SCOPED_TRACE("an FFT size the pool does not serve");
        GCCPHATAlgorithm unsupported(1000);
        expectNoCorrelation(unsupported.performGCCPHAT(noise.data(), noise.data()));
    }

    // A correlation after all that still works: nothing was left lent.
    EXPECT_EQ(gccPhat.performGCCPHAT(noise.data(), noise.data()).lag, 0);
    EXPECT_GT(gccPhat.performGCCPHAT(noise.data(), noise.data()).peak, 0.9f);
}

// The alignment keeps one stretch's spectrum and correlates it with many:
// every pair must come out bit for bit as a fresh performGCCPHAT of it.
TEST(GCCPHATAlgorithm, StoredSpectraCorrelateAsFreshTransforms)
{
    const auto source = DspTestSignals::whiteNoise(90000, 3);
    GCCPHATAlgorithm gccPhat(kAlignmentFftSize);
    auto first = gccPhat.makeSpectrum();
    auto second = gccPhat.makeSpectrum();
    ASSERT_TRUE(gccPhat.transformFirst(source.data() + 20000, *first));

    for (int offset : { 20000, 20300, 18000, 26144 })
    {
        ASSERT_TRUE(gccPhat.transformSecond(source.data() + offset, *second));
        const auto stored = gccPhat.correlate(*first, *second);
        const auto fresh = gccPhat.performGCCPHAT(source.data() + 20000, source.data() + offset);
        EXPECT_EQ(stored.lag, fresh.lag) << offset;
        EXPECT_EQ(stored.inverted, fresh.inverted) << offset;
        EXPECT_EQ(stored.peak, fresh.peak) << offset;
        EXPECT_EQ(stored.lag, 20000 - offset) << offset;   // the second stretch starts later, so the content comes earlier in it
    }

    // A stretch the pool cannot serve (none given) is refused, not transformed.
    EXPECT_FALSE(gccPhat.transformFirst(nullptr, *first));
}

/*
 * Tests OnsetDetector::detectOnsets with the alignment's 2048-point frames and 441-sample hop.
 * Onsets come back as sample positions, each a frame index times the hop. A click placed on a hop
 * boundary is therefore reported at its own position. The tests also check that inputs with
 * nothing to analyse give an empty result, that the onsets rise, that only channel 0 is read and
 * that the buffer is not changed.
 */
#include "product/dsp/OnsetDetector.h"
#include "support/DspTestSignals.h"

#include <gtest/gtest.h>

namespace
{
// What the alignment uses: 2048-point frames, a hop of 441 samples, 5 s at 48 kHz.
constexpr int kFftSize = 2048;
constexpr int kHop = 441;
constexpr int kLength = 240000;

juce::AudioBuffer<float> silence(int numSamples)
{
    juce::AudioBuffer<float> buffer(1, numSamples);
    buffer.clear();
    return buffer;
}
}

TEST(OnsetDetector, SingleClickGivesOneOnsetAtItsPosition)
{
    auto buffer = silence(kLength);
    // 44100 is 100 × 441, so the click starts frame 100 and the detector reports exactly 44100.
    buffer.setSample(0, 44100, 1.0f);

    OnsetDetector detector(kFftSize);
    const auto onsets = detector.detectOnsets(buffer, kHop);

    ASSERT_EQ(onsets.size(), 1);
    EXPECT_EQ(onsets[0], 44100);
}

TEST(OnsetDetector, NothingToAnalyseGivesNoOnsets)
{
    struct Case
    {
        const char* what;
        int numChannels, numSamples, hop;
    };

    // The oversize hop case uses 2049, one more than the FFT size. Zero and negative hops are also
    // refused.
    const Case cases[] = {
        { "silence", 1, kLength, kHop },
        { "empty buffer", 1, 0, kHop },
        { "no channels", 0, kLength, kHop },
        { "hop larger than the FFT size", 1, kLength, kFftSize + 1 },
        { "hop of zero", 1, kLength, 0 },
        { "negative hop", 1, kLength, -441 },
    };

    const auto noise = DspTestSignals::whiteNoise(kLength, 8);
    OnsetDetector detector(kFftSize);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        juce::AudioBuffer<float> buffer(c.numChannels, c.numSamples);
        buffer.clear();

        // Every case but silence gets sound, so only the case itself can explain an empty result.
        if (c.numChannels > 0 && c.numSamples > 0 && c.hop != kHop)
            buffer.copyFrom(0, 0, noise.data(), c.numSamples);

        EXPECT_TRUE(detector.detectOnsets(buffer, c.hop).isEmpty());
    }
}

TEST(OnsetDetector, LoudStartIsAnOnsetAtZero)
{
    const auto noise = DspTestSignals::whiteNoise(kLength, 5);
    OnsetDetector detector(kFftSize);
    const auto onsets = detector.detectOnsets(DspTestSignals::toBuffer(noise), kHop);

    ASSERT_FALSE(onsets.isEmpty());
    EXPECT_EQ(onsets[0], 0);
}

TEST(OnsetDetector, BurstAfterSilenceIsFoundInTheFrameHoldingItsStart)
{
    // Quiet noise, then a loud burst from sample 96000 on: the first onset is
    // the frame that holds the burst's first samples (frame 217, 95697..96137).
    auto samples = DspTestSignals::whiteNoise(kLength, 6, 0.0001f);
    const auto burst = DspTestSignals::whiteNoise(kLength, 7, 0.8f);
    // The burst is added only from sample 96000 on. Before that, the quiet noise keeps the
    // spectrum from being fully silent.
    for (size_t i = 96000; i < samples.size(); ++i)
        samples[i] += burst[i];

    OnsetDetector detector(kFftSize);
    const auto onsets = detector.detectOnsets(DspTestSignals::toBuffer(samples), kHop);

    ASSERT_FALSE(onsets.isEmpty());
    // 217 × 441 = 95697, and that frame's hop runs to 96137, so it holds the burst's first sample.
    EXPECT_EQ(onsets[0], 217 * kHop);

    for (int i = 0; i < onsets.size(); ++i)
    {
        // Every onset lies on a hop boundary and the list strictly increases.
        EXPECT_EQ(onsets[i] % kHop, 0) << onsets[i];
        if (i > 0)
        {
            EXPECT_GT(onsets[i], onsets[i - 1]);
        }
    }
}

TEST(OnsetDetector, OnlyChannelZeroIsAnalysedAndTheBufferIsLeftAlone)
{
    juce::AudioBuffer<float> buffer(2, kLength);
    buffer.clear();
    // Channel 0 has its click at 88200, which is 200 hops. Channel 1's click at 44100 must not
    // show up.
    buffer.setSample(0, 88200, 1.0f);
    buffer.setSample(1, 44100, 1.0f);
    // This copy is the reference for checking afterwards that the detector did not change the
    // buffer.
    const juce::AudioBuffer<float> before(buffer);

    OnsetDetector detector(kFftSize);
    const auto onsets = detector.detectOnsets(buffer, kHop);

    ASSERT_EQ(onsets.size(), 1);
    EXPECT_EQ(onsets[0], 88200);

    // Each channel's peak value must match the copy's, so the clicks are still in place.
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ(juce::FloatVectorOperations::findMaximum(buffer.getReadPointer(ch), kLength),
                  juce::FloatVectorOperations::findMaximum(before.getReadPointer(ch), kLength));
}

// What a host hears through one instance: exact pass-through at rest, the
// host bypass delayed by the reported latency, and the capture for an
// alignment, bounded by five seconds of the current sample rate.

#include "framework/processor/TaJuceDecibels.h"
#include "framework/processor/TaJuceObserverLevelMeter.h"
#include "product/CorvaneProcessor.h"
#include "support/TemporaryHome.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace CorvaneParam;

namespace
{
struct CorvaneAudioPathTest : ::testing::TestWithParam<int>
{
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    CorvaneProcessor p;
    TestPlayHead head;
    juce::MidiBuffer midi;
    juce::Random random { 7 };

    int channels() const { return GetParam(); }

    void prepare(double sampleRate, int blockSize)
    {
        const auto set = juce::AudioChannelSet::canonicalChannelSet(channels());
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(set);
        layout.outputBuses.add(set);
        ASSERT_TRUE(p.setBusesLayout(layout));
        p.setPlayHead(&head);
        // As a host does: the rate is known before prepareToPlay.
        p.setRateAndBufferSizeDetails(sampleRate, blockSize);
        p.prepareToPlay(sampleRate, blockSize);
    }

    juce::AudioBuffer<float> noise(int n)
    {
        juce::AudioBuffer<float> buffer(channels(), n);
        for (int c = 0; c < channels(); ++c)
            for (int i = 0; i < n; ++i)
                buffer.setSample(c, i, random.nextFloat() * 2.0f - 1.0f);
        return buffer;
    }
};
}

TEST_P(CorvaneAudioPathTest, AtRestTheOutputIsTheInput)
{
    prepare(48000.0, 512);
    for (int block = 0; block < 40; ++block)
    {
        auto buffer = noise(block % 2 ? 512 : 100);
        const auto input = buffer;
        p.processBlock(buffer, midi);
        for (int c = 0; c < channels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_EQ(buffer.getSample(c, i), input.getSample(c, i)) << "block " << block;
    }
}

TEST_P(CorvaneAudioPathTest, HostBypassIsTheInputDelayedByTheLatency)
{
    prepare(48000.0, 512);
    std::vector<std::vector<float>> history((size_t) channels());
    juce::int64 written = 0;

    // Latencies change between blocks, as when a host re-reads them.
    const int latencies[] = { 0, 256, 512, 256, 0, 512 };
    for (int latency : latencies)
    {
        p.setLatencySamples(latency);
        for (int block = 0; block < 6; ++block)
        {
            auto buffer = noise(block == 3 ? 77 : 512);
            for (int c = 0; c < channels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    history[(size_t) c].push_back(buffer.getSample(c, i));

            p.processBlockBypassed(buffer, midi);

            for (int c = 0; c < channels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const juce::int64 source = written + i - latency;
                    const float expected = source >= 0 ? history[(size_t) c][(size_t) source] : 0.0f;
                    ASSERT_EQ(buffer.getSample(c, i), expected) << "latency " << latency << " sample " << written + i;
                }
            written += buffer.getNumSamples();
        }
    }
}

// Bypass goes on and off while audio runs, as a host's bypass switch does: a
// processed block is the input itself (everything at rest), a bypassed one the
// input delayed by the latency, whichever blocks came before it. The host
// prepares again whenever the latency changes, which starts a fresh stream.
TEST_P(CorvaneAudioPathTest, HostBypassSwitchedWhileAudioRunsIsSampleExact)
{
    // 'b' bypassed, '.' processed, one character per block; every third block is short.
    const std::string pattern = "..b..bbb.b.bb...b.b..bbbb.";
    for (int latency : { 0, 256, 700 })
    {
        p.setLatencySamples(latency);
        prepare(48000.0, 512);
        std::vector<std::vector<float>> history((size_t) channels());
        juce::int64 written = 0;

        for (size_t block = 0; block < pattern.size(); ++block)
        {
            const bool bypassed = pattern[block] == 'b';
            auto buffer = noise(block % 3 == 2 ? 77 : 512);
            for (int c = 0; c < channels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    history[(size_t) c].push_back(buffer.getSample(c, i));

            if (bypassed)
                p.processBlockBypassed(buffer, midi);
            else
                p.processBlock(buffer, midi);

            for (int c = 0; c < channels(); ++c)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const juce::int64 source = written + i - (bypassed ? latency : 0);
                    const float expected = source >= 0 ? history[(size_t) c][(size_t) source] : 0.0f;
                    ASSERT_EQ(buffer.getSample(c, i), expected)
                        << "latency " << latency << " block " << block << (bypassed ? " (bypassed)" : "")
                        << " channel " << c << " sample " << i;
                }
            written += buffer.getNumSamples();
        }
    }
}

// The meters read the input's peak of their selection whatever the correction
// does to the audio: steady, while a delay crossfades, and for a meter moved
// to a selection other than its own channel.
TEST_P(CorvaneAudioPathTest, MetersReadTheInputPeakOfTheirSelection)
{
    prepare(48000.0, 512);
    p.setParam(DelayAmountL, 100.0f / kMaxDelaySamples, true, false);
    p.setParam(PolarityR, 1.0f, true, false);

    auto modelPeak = [this](const juce::AudioBuffer<float>& input, int selection) {
        float peak = 0.0f;
        for (int i = 0; i < input.getNumSamples(); ++i)
        {
            float x = 0.0f;
            if (selection == TaJuceObserverLevelMeter::kChannelSide)
                x = (input.getSample(0, i) - input.getSample(1, i)) * 0.5f;
            else
                x = input.getSample(selection, i);
            peak = std::max(peak, std::abs(x));
        }
        return peak;
    };

    for (int block = 0; block < 40; ++block)
    {
        if (block == 20 && channels() == 2)
            p.getLevelMeter(0)->setChannel(TaJuceObserverLevelMeter::kChannelSide);

        auto buffer = noise(block % 3 == 2 ? 77 : 512);
        buffer.applyGain(0.5f);
        buffer.setSample(channels() - 1, (block * 37) % buffer.getNumSamples(), block % 2 ? 0.9f : -0.8f);
        const auto input = buffer;
        p.processBlock(buffer, midi);

        for (int c = 0; c < channels(); ++c)
        {
            auto* meter = p.getLevelMeter(c);
            meter->getLevelDb();
            ASSERT_EQ(meter->getLevelWithoutBallisticsDb(), TaJuce_gainToDb(modelPeak(input, meter->getChannel())))
                << "block " << block << " meter " << c;
        }
    }
}

TEST_P(CorvaneAudioPathTest, CaptureStopsAtFiveSecondsOfTheSampleRate)
{
    prepare(48000.0, 512);
    p.setParam(CalculateAlignment, 1.0f, true, false);
    ASSERT_TRUE(p.getIsListening());

    // A stopped transport captures nothing.
    head.playing = false;
    auto buffer = noise(512);
    p.processBlock(buffer, midi);
    EXPECT_EQ(p.getCapturedSamples(), 0);

    // A host that gives no position leaves the last known state (playing).
    head.playing = true;
    p.processBlock(buffer, midi);
    head.givesPosition = false;
    p.processBlock(buffer, midi);
    EXPECT_EQ(p.getCapturedSamples(), 1024);
    head.givesPosition = true;

    while (p.getParam(CalculateAlignment).value != 0.0f)
    {
        buffer = noise(512);
        p.processBlock(buffer, midi);
        ASSERT_LE(p.getCapturedSamples(), 240000);
    }
    p.timerCallback();   // in case the audio thread handed the group's stop to the timer

    EXPECT_EQ(p.getCapturedSamples(), 240000);
    EXPECT_TRUE(p.getCaptureComplete());
    EXPECT_FALSE(p.getIsListening());
}

TEST_P(CorvaneAudioPathTest, ADelayChangeStartsAtTheEndOfTheBlock)
{
    prepare(48000.0, 256);
    p.setParam(DelayAmountL, 100.0f / kMaxDelaySamples, true, false);

    // The block in which the change arrives is untouched ...
    auto buffer = noise(256);
    auto input = buffer;
    p.processBlock(buffer, midi);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(buffer.getSample(0, i), input.getSample(0, i));

    // ... the next one begins the crossfade, and about 10000 samples later
    // channel 0 is the input 100 samples late while channel 1 is untouched.
    std::vector<float> history(input.getReadPointer(0), input.getReadPointer(0) + 256);
    for (int block = 0; block < 60; ++block)
    {
        buffer = noise(256);
        input = buffer;
        history.insert(history.end(), input.getReadPointer(0), input.getReadPointer(0) + 256);
        p.processBlock(buffer, midi);
        if (channels() == 2)
        {
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(buffer.getSample(1, i), input.getSample(1, i));
        }
    }
    const size_t end = history.size();
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(buffer.getSample(0, i), history[end - 256 + (size_t) i - 100]);
}

TEST_P(CorvaneAudioPathTest, AProgramChangeReachesTheAudio)
{
    prepare(48000.0, 256);
    p.setUsesPresetFiles(false);
    p.getProgramSet(1).params[PolarityL].value = 1.0f;
    p.setCurrentProgram(1);

    // The ramp has reached -1 after 500 samples.
    juce::AudioBuffer<float> buffer;
    for (int block = 0; block < 3; ++block)
    {
        buffer = noise(256);
        const auto input = buffer;
        p.processBlock(buffer, midi);
        if (block == 2)
        {
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ(buffer.getSample(0, i), -input.getSample(0, i));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(MonoAndStereo, CorvaneAudioPathTest, ::testing::Values(1, 2));

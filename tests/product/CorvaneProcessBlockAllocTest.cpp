// The audio path allocates nothing once prepared, while the host automates
// delay, polarity and bypass every block and the instance captures.

#include "product/CorvaneProcessor.h"
#include "support/AllocationCounter.h"
#include "support/TemporaryHome.h"
#include "support/TestPlayHead.h"

#include <gtest/gtest.h>

#include <thread>

using namespace CorvaneParam;

namespace
{
// Prepares a processor at 48 kHz with 512-sample blocks and a capture started, then counts the
// heap allocations made while 600 blocks are processed; it returns -1 if the count was never
// taken.
long allocationsWhileProcessing(int channels)
{
    TemporaryHome home;
    CorvaneProcessor p;
    TestPlayHead head;

    const auto set = juce::AudioChannelSet::canonicalChannelSet(channels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    EXPECT_TRUE(p.setBusesLayout(layout));
    p.setPlayHead(&head);
    p.setLatencySamples(256);
    p.setRateAndBufferSizeDetails(48000.0, 512);
    p.prepareToPlay(48000.0, 512);
    // Starting the alignment puts the capture path inside the counted loop too.
    p.setParam(CalculateAlignment, 1.0f, true, false);

    // Buffer and MIDI buffer are made here, before counting starts, so only processing is
    // measured.
    juce::AudioBuffer<float> buffer(channels, 512);
    juce::MidiBuffer midi;
    long allocations = -1;

    // Hosts process on a thread of their own.
    std::thread audio([&] {
        AllocationCounter::Scope counting;
        // 600 blocks of 512 are 307,200 samples, past the 240,000 at which the capture stops, so
        // the capture's end falls inside the count.
        for (int block = 0; block < 600; ++block)
        {
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample(c, i, std::sin(0.01f * (float) (block * 512 + i)));

            // Delays step through 0 to 300 samples by 50 and are renewed every block, so delay
            // changes happen mid-run.
            p.setParameter(DelayAmountL, (float) (block % 7) * 50.0f / kMaxDelaySamples);
            p.setParameter(DelayAmountR, (float) (block % 5) * 80.0f / kMaxDelaySamples);
            p.setParameter(PolarityL, (float) (block % 2));
            p.setParameter(PolarityR, (float) ((block / 3) % 2));
            // Every eleventh block bypasses the whole instance.
            p.setParameter(Bypass, block % 11 == 0 ? 1.0f : 0.0f);

            // Every fourth block goes through the host's bypassed path instead.
            if (block % 4 == 0)
                p.processBlockBypassed(buffer, midi);
            else
                p.processBlock(buffer, midi);
        }
        allocations = counting.count();
    });
    audio.join();

    // Capture ran the whole time and ended on its own at five seconds.
    EXPECT_EQ(p.getCapturedSamples(), 240000);
    return allocations;
}
}

TEST(CorvaneProcessBlockAllocTest, MonoProcessingAllocatesNothing)
{
    juce::ScopedJuceInitialiser_GUI juce;
    EXPECT_EQ(allocationsWhileProcessing(1), 0);
}

TEST(CorvaneProcessBlockAllocTest, StereoProcessingAllocatesNothing)
{
    juce::ScopedJuceInitialiser_GUI juce;
    EXPECT_EQ(allocationsWhileProcessing(2), 0);
}

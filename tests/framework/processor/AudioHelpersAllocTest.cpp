#include "support/AllocationCounter.h"

#include "framework/processor/AudioBufferDelay.h"
#include "framework/processor/Ramp.h"
#include "framework/processor/TaJuceObserverLevelMeter.h"
#include "product/dsp/CDelayDoubleBufferFilter.h"

#include <gtest/gtest.h>

#include <vector>

TEST(AudioHelpersAlloc, CounterSeesAllocations)
{
    AllocationCounter::Scope scope;
    std::vector<float> v(100);
    juce::AudioBuffer<float> b(2, 64);
    EXPECT_GE(scope.count(), 2);
}

// Everything one channel pair meets on the audio thread, after the message
// thread has prepared it: the dry path with latency changes, the delay lines
// and ramps with new targets arriving, the meters. Nothing may allocate.
TEST(AudioHelpersAlloc, PreparedAudioPathNeverAllocates)
{
    constexpr int maxBlock = 512;
    AudioBufferDelay dryPath;
    dryPath.prepare(2, maxBlock, 512);

    CDelayDoubleBufferFilter<float> delayLines[2];
    Ramp polarityRamps[2];
    TaJuceObserverLevelMeter::Ptr meters[2] { new TaJuceObserverLevelMeter(0), new TaJuceObserverLevelMeter(1) };
    for (int c = 0; c < 2; ++c)
    {
        delayLines[c].allocate();
        polarityRamps[c].init(500, 1.0f);
    }

    // Sized through setSize, so shrinking and growing them again within this
    // size reuses their memory (JUCE's constructor reserves a few bytes less).
    juce::AudioBuffer<float> block, delayed;
    block.setSize(2, maxBlock);
    delayed.setSize(2, maxBlock);
    const int blockSizes[] = { 512, 64, 100, 441, 1, 0, 256 };
    const int latencies[] = { 0, 256, 512, 100, 512, 0 };

    long allocations = 0;
    {
        AllocationCounter::Scope scope;
        for (int b = 0; b < 3000; ++b)
        {
            const int n = blockSizes[b % 7];
            block.setSize(2, n, false, false, true);
            delayed.setSize(2, n, false, false, true);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                    block.setSample(c, i, std::sin(0.01f * (float) (b * maxBlock + i)) * (c == 0 ? 0.5f : -0.25f));

            if (b % 40 == 0)
                dryPath.setLatency(latencies[(b / 40) % 6]);
            if (b % 25 == 0)
            {
                delayLines[0].setPendingDelay((b * 37) % 5000);
                delayLines[1].setPendingDelay((b * 11) % 240000);
                polarityRamps[0].setTargetGain((b / 25) % 2 == 0 ? -1.0f : 1.0f);
                polarityRamps[1].setTargetGain(1.0f);
            }

            dryPath.pushBuffer(block);
            for (int c = 0; c < 2; ++c)
            {
                meters[c]->observeBlock(block);
                delayLines[c].process(block.getWritePointer(c), n);
                polarityRamps[c].process(block, c);
            }
            dryPath.getDelayedBuffer(delayed);
            if (b % 8 == 0)
                meters[0]->getLevelDb();
        }
        allocations = scope.count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(dryPath.getSpaceAvailable(), 1024);
}

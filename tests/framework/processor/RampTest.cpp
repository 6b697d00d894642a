#include "framework/processor/Ramp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// A block of ones: the output is the gain curve itself.
juce::AudioBuffer<float> ones(int numChannels, int numSamples)
{
    juce::AudioBuffer<float> b(numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        juce::FloatVectorOperations::fill(b.getWritePointer(c), 1.0f, numSamples);
    return b;
}
}

// The polarity flip: 1 -> -1 over 500 samples in 100-sample blocks. Each block
// covers the elapsed share of the whole ramp of the distance still remaining,
// so the block ends are 0.6, -0.04, -0.616, -0.9232 and exactly -1.
TEST(Ramp, PolarityFlipReachesTheBlockEndGainsAndThenStays)
{
    Ramp ramp;
    ramp.init(500, 1.0f);
    ramp.setTargetGain(-1.0f);

    const float blockEnds[] = { 0.6f, -0.04f, -0.616f, -0.9232f, -1.0f };
    float start = 1.0f;
    for (int b = 0; b < 5; ++b)
    {
        auto block = ones(1, 100);
        ramp.process(block, 0);
        const float end = blockEnds[b];
        // Float rounding only (0.6 - 0.64 loses a few bits near zero).
        EXPECT_NEAR(ramp.getCurrentGain(), end, 1e-6f) << "block " << b;

        // Linear inside the block, from the gain reached so far towards the block's end gain.
        for (int i = 0; i < 100; ++i)
            ASSERT_NEAR(block.getSample(0, i), start + (float) i * (end - start) / 100.0f, 1e-6f) << "block " << b << " sample " << i;
        start = ramp.getCurrentGain();
    }
    EXPECT_EQ(ramp.getCurrentGain(), -1.0f);
    EXPECT_FALSE(ramp.isRamping());

    auto later = ones(1, 100);
    ramp.process(later, 0);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(later.getSample(0, i), -1.0f);
}

TEST(Ramp, BlockPassingTheRampEndFinishesLinearlyThenHoldsTheTarget)
{
    Ramp ramp;
    ramp.init(500, 1.0f);
    ramp.setTargetGain(-1.0f);

    auto block = ones(1, 512);
    ramp.process(block, 0);
    for (int i = 0; i < 500; ++i)
        ASSERT_NEAR(block.getSample(0, i), 1.0f - (float) i * 2.0f / 500.0f, 1e-6f) << i;
    for (int i = 500; i < 512; ++i)
        ASSERT_EQ(block.getSample(0, i), -1.0f) << i;
    EXPECT_EQ(ramp.getCurrentGain(), -1.0f);
}

TEST(Ramp, SteadyGainsOfOneAndZeroLeaveOrClear)
{
    Ramp unity;
    unity.init(500, 1.0f);
    juce::AudioBuffer<float> block(1, 64);
    for (int i = 0; i < 64; ++i)
        block.setSample(0, i, 0.25f * (float) i - 3.0f);
    const juce::AudioBuffer<float> original(block);
    unity.process(block, 0);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(block.getSample(0, i), original.getSample(0, i));

    Ramp mute;
    mute.init(500, 0.0f);
    mute.process(block, 0);
    EXPECT_EQ(block.getMagnitude(0, 0, 64), 0.0f);
}

TEST(Ramp, TouchesOnlyItsOwnChannel)
{
    Ramp ramp;
    ramp.init(500, -1.0f);
    auto block = ones(2, 32);
    ramp.process(block, 1);
    EXPECT_EQ(block.getSample(0, 5), 1.0f);
    EXPECT_EQ(block.getSample(1, 5), -1.0f);

    ramp.process(block, 7);   // no such channel: nothing happens
    EXPECT_EQ(block.getSample(1, 5), -1.0f);
}

TEST(Ramp, SilentBufferIsNotWrittenButTheRampMovesOn)
{
    Ramp ramp;
    ramp.init(500, 1.0f);
    ramp.setTargetGain(-1.0f);

    juce::AudioBuffer<float> silent(1, 100);
    silent.clear();
    ramp.process(silent, 0);
    EXPECT_TRUE(silent.hasBeenCleared());
    EXPECT_FLOAT_EQ(ramp.getCurrentGain(), 0.6f);
    EXPECT_EQ(ramp.getPosition(), 100);
}

TEST(Ramp, NewTargetDuringARampStartsFromTheGainReached)
{
    Ramp ramp;
    ramp.init(500, 1.0f);
    ramp.setTargetGain(-1.0f);
    auto block = ones(1, 100);
    ramp.process(block, 0);   // reached 0.6

    ramp.setTargetGain(1.0f);
    EXPECT_FLOAT_EQ(ramp.getCurrentGain(), 0.6f);   // nothing moves before the next block
    block = ones(1, 100);
    ramp.process(block, 0);
    EXPECT_FLOAT_EQ(block.getSample(0, 0), 0.6f);
    EXPECT_FLOAT_EQ(ramp.getCurrentGain(), 0.6f + 0.4f * 0.2f);   // a fresh ramp: position restarted
}

// Targets set from another thread while blocks run: every block must start at
// the gain the previous block ended on, and stay within the two polarities.
TEST(Ramp, TargetsFromAnotherThreadNeverMakeTheGainJump)
{
    Ramp ramp;
    ramp.init(500, 1.0f);

    std::atomic<bool> running { true };
    std::thread setter([&]
    {
        for (int k = 0; running.load(); ++k)
        {
            ramp.setTargetGain((k & 1) != 0 ? -1.0f : 1.0f);
            std::this_thread::yield();
        }
    });

    float reached = ramp.getCurrentGain();
    for (int b = 0; b < 20000; ++b)
    {
        auto block = ones(1, 37);
        ramp.process(block, 0);
        ASSERT_EQ(block.getSample(0, 0), reached) << "block " << b;
        for (int i = 0; i < 37; ++i)
            ASSERT_LE(std::abs(block.getSample(0, i)), 1.0f);
        reached = ramp.getCurrentGain();
    }
    running = false;
    setter.join();
}

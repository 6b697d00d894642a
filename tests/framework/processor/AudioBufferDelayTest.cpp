#include "framework/processor/AudioBufferDelay.h"

#include "support/TestSignals.h"

#include <gtest/gtest.h>

namespace
{
// Streams a counting signal (different per channel) through a delay block by
// block, as the processor base's dry path does, and checks every output sample
// against the input `latency` samples earlier (silence before the stream).
// When the ring has to grow for a longer latency, input older than it held
// before growing was never kept; those samples may only come out as silence.
class DryPathStream
{
public:
    explicit DryPathStream(AudioBufferDelay& d) : delay(d) {}

    static float input(int channel, long t) { return t < 0 ? 0.0f : 1.0f + (float) t + 100000.0f * (float) channel; }

    void setLatency(int latency)
    {
        const int capacity = delay.getSpaceAvailable();
        delay.setLatency(latency);
        noteGrowth(capacity);
    }

    // Pushes one block and returns the number of wrong output samples.
    int block(int numSamples)
    {
        juce::AudioBuffer<float> in(2, numSamples);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                in.setSample(c, i, input(c, time + i));
        const int capacity = delay.getSpaceAvailable();
        delay.pushBuffer(in);
        noteGrowth(capacity);

        juce::AudioBuffer<float> out(2, numSamples);
        out.clear();
        delay.getDelayedBuffer(out);

        int wrong = 0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
            {
                const long source = time + i - delay.getDelaySamples();
                const float got = out.getSample(c, i);
                const bool neverKept = source >= 0 && source < keptFrom;
                if (got != input(c, source) && ! (neverKept && got == 0.0f))
                    ++wrong;
            }
        time += numSamples;
        return wrong;
    }

    long time = 0;
    long keptFrom = 0;   // input before this time may be lost

private:
    void noteGrowth(int capacityBefore)
    {
        if (delay.getSpaceAvailable() > capacityBefore)
            keptFrom = std::max(keptFrom, time - capacityBefore);
    }

    AudioBufferDelay& delay;
};

struct LatencyCase
{
    const char* name;
    bool prepared;
    int blockSize;
    std::vector<int> latencies;   // each held for three blocks
};

void PrintTo(const LatencyCase& c, std::ostream* os) { *os << c.name; }

class AudioBufferDelayLatency : public ::testing::TestWithParam<LatencyCase> {};
}

TEST(AudioBufferDelay, FreshDelayGrowsForAPushAndHoldsNothing)
{
    AudioBufferDelay delay;
    juce::AudioBuffer<float> block(2, 512);
    block.clear();
    delay.pushBuffer(block);
    EXPECT_EQ(delay.getSpaceAvailable(), 512);
    EXPECT_EQ(delay.getSamplesAvailable(), 0);
}

TEST(AudioBufferDelay, ZeroedSamplesAheadOfPushesDelayByThatMany)
{
    AudioBufferDelay delay;
    delay.addZeroedSamples(100);

    long t = 0;
    for (int b = 0; b < 10; ++b)
    {
        juce::AudioBuffer<float> in(2, 64);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                in.setSample(c, i, DryPathStream::input(c, t + i));
        delay.pushBuffer(in);

        juce::AudioBuffer<float> out(2, 64);
        delay.getDelayedBuffer(out, 100);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ(out.getSample(c, i), DryPathStream::input(c, t + i - 100)) << "block " << b << " sample " << i;
        t += 64;
    }
}

// The dry path must give the input delayed by exactly the latency it was set
// to, whatever the latency was before, also when the ring's capacity happens
// to equal the new latency.
TEST_P(AudioBufferDelayLatency, OutputIsTheInputDelayedByExactlyTheLatency)
{
    const auto& param = GetParam();
    AudioBufferDelay delay;
    if (param.prepared)
        delay.prepare(2, param.blockSize, 512);
    DryPathStream stream(delay);

    bool capacityEqualledLatency = false;
    for (int latency : param.latencies)
    {
        capacityEqualledLatency |= delay.getSpaceAvailable() == latency && latency != delay.getDelaySamples();
        stream.setLatency(latency);
        EXPECT_EQ(delay.getSamplesAvailable(), latency);
        for (int b = 0; b < 3; ++b)
            ASSERT_EQ(stream.block(param.blockSize), 0) << "latency " << latency << ", block " << b;
    }

    if (param.prepared)
    {
        EXPECT_EQ(stream.keptFrom, 0) << "a delay prepared for 512 samples never has to grow";
    }
    if (! param.prepared && param.blockSize == 256)
    {
        EXPECT_TRUE(capacityEqualledLatency) << "the sequence should reach a capacity equal to a new latency";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AudioBufferDelayLatency,
    ::testing::Values(
        LatencyCase { "Fresh256", false, 256, { 0, 256, 512, 256, 0, 512, 0 } },
        LatencyCase { "Fresh64", false, 64, { 0, 256, 512, 256, 0, 512, 0 } },
        LatencyCase { "Fresh512", false, 512, { 256, 0, 512, 256, 512, 0 } },
        LatencyCase { "Prepared256", true, 256, { 0, 256, 512, 256, 0, 512, 0 } },
        LatencyCase { "Prepared64", true, 64, { 512, 0, 256, 512, 0 } },
        LatencyCase { "Prepared512", true, 512, { 0, 512, 256, 0, 256, 512 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioBufferDelay, PreparedDelayKeepsItsRingThroughLatencyChanges)
{
    AudioBufferDelay delay;
    delay.prepare(2, 512, 512);
    const int capacity = delay.getSpaceAvailable();
    EXPECT_EQ(capacity, 1024);
    EXPECT_EQ(delay.getDelaySamples(), 512);

    DryPathStream stream(delay);
    for (int latency : { 0, 256, 512, 100, 512 })
    {
        stream.setLatency(latency);
        for (int blockSize : { 512, 17, 300 })
            EXPECT_EQ(stream.block(blockSize), 0);
    }
    EXPECT_EQ(delay.getSpaceAvailable(), capacity);
    EXPECT_EQ(stream.keptFrom, 0);
}

TEST(AudioBufferDelay, PrepareStartsAFreshStream)
{
    AudioBufferDelay delay;
    DryPathStream stream(delay);
    stream.setLatency(64);
    stream.block(256);

    delay.prepare(2, 256, 64);
    juce::AudioBuffer<float> out(2, 64);
    delay.getDelayedBuffer(out);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(out.getSample(0, i), 0.0f);
}

TEST(AudioBufferDelay, NextBufferReplacesTheBlockByTheHeldDelay)
{
    AudioBufferDelay delay;
    delay.addZeroedSamples(3);
    const auto signal = TestSignals::counting(8);
    juce::AudioBuffer<float> block(1, 8);
    block.copyFrom(0, 0, signal.data(), 8);
    delay.setNumChannels(1);

    delay.nextBuffer(block);
    const std::vector<float> expected { 0, 0, 0, 1, 2, 3, 4, 5 };
    EXPECT_EQ(std::vector<float>(block.getReadPointer(0), block.getReadPointer(0) + 8), expected);
    EXPECT_EQ(delay.getSamplesAvailable(), 3);
}

TEST(AudioBufferDelay, ReadsOlderThanTheRingGiveSilenceNotStaleSamples)
{
    AudioBufferDelay delay;
    delay.prepare(1, 64, 0);   // 64 samples of ring
    juce::AudioBuffer<float> in(1, 64);
    const auto signal = TestSignals::counting(64);
    in.copyFrom(0, 0, signal.data(), 64);
    delay.pushBuffer(in);

    juce::AudioBuffer<float> out(1, 64);
    delay.getDelayedBuffer(out, 16);   // 16 samples would be older than the ring holds
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(out.getSample(0, i), 0.0f) << i;
    for (int i = 16; i < 64; ++i)
        EXPECT_EQ(out.getSample(0, i), signal[(size_t) (i - 16)]) << i;

    delay.getDelayedBuffer(out, 1000);
    EXPECT_EQ(out.getMagnitude(0, 0, 64), 0.0f);
}

TEST(AudioBufferDelay, AfterASkippedBlockALongerDelayHearsSilenceWhereTheBlockWas)
{
    // Blocks of 32: A and B pushed at delay 0, C skipped, D pushed, then the
    // delay grows to 64 and E and F are pushed. E's delayed samples were C's
    // (never kept), F's were D's.
    AudioBufferDelay delay;
    delay.prepare(1, 32, 96);   // room for the longer delay, so nothing is lost to growing
    delay.setLatency(0);
    const auto signal = TestSignals::counting(6 * 32);
    auto block = [&signal](int index) {
        juce::AudioBuffer<float> b(1, 32);
        b.copyFrom(0, 0, signal.data() + index * 32, 32);
        return b;
    };
    juce::AudioBuffer<float> out(1, 32);

    delay.pushBuffer(block(0));
    delay.pushBuffer(block(1));
    delay.skipBlock();
    delay.pushBuffer(block(3));
    delay.setLatency(64);

    delay.pushBuffer(block(4));
    delay.getDelayedBuffer(out);
    EXPECT_EQ(out.getMagnitude(0, 0, 32), 0.0f) << "input from before the skipped block came out";

    delay.pushBuffer(block(5));
    delay.getDelayedBuffer(out);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(out.getSample(0, i), signal[(size_t) (3 * 32 + i)]) << i;
}

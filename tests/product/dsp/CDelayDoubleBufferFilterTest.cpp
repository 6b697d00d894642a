#include "product/dsp/CDelayDoubleBufferFilter.h"

#include "framework/processor/Ramp.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using DelayLine = CDelayDoubleBufferFilter<float>;

// Feeds a counting signal (every sample different) through one delay line in
// blocks and keeps input and output, so a tap shows as an exact lag.
struct DelayFixture : ::testing::Test
{
    DelayLine line;
    std::vector<float> in, out;

    void SetUp() override { line.allocate(); }

    // Processes numSamples in one block; returns the index of its first sample.
    size_t run(int numSamples)
    {
        const size_t first = in.size();
        std::vector<float> block((size_t) numSamples);
        for (int i = 0; i < numSamples; ++i)
            block[(size_t) i] = 1.0f + (float) (first + (size_t) i);
        in.insert(in.end(), block.begin(), block.end());
        line.process(block.data(), numSamples);
        out.insert(out.end(), block.begin(), block.end());
        return first;
    }

    float inputAt(size_t t, int lag) const { return (long) t - lag < 0 ? 0.0f : in[t - (size_t) lag]; }

    // Runs single-sample blocks until the crossfade ends; returns how many samples it mixed.
    int runCrossfade()
    {
        int mixed = 0;
        while (line.isCrossfading() && mixed < 20000)
        {
            run(1);
            ++mixed;
        }
        return mixed;
    }
};
}

TEST_F(DelayFixture, AtRestTheOutputIsTheInput)
{
    for (int b = 0; b < 8; ++b)
        run(64);
    EXPECT_EQ(out, in);
    EXPECT_FALSE(line.isCrossfading());
}

// A delay change starts at the end of the block in which it arrived, then
// crossfades from the old tap to the new one over about 10000 samples.
TEST_F(DelayFixture, DelayChangeCrossfadesFromTheFirstBlockEndOn)
{
    run(64);
    line.setPendingDelay(100);
    const size_t arrivalBlock = run(64);
    for (size_t t = arrivalBlock; t < arrivalBlock + 64; ++t)
        ASSERT_EQ(out[t], in[t]) << "the block in which the change arrives is untouched";
    ASSERT_TRUE(line.isCrossfading());
    EXPECT_EQ(line.getDelayB(), 100);

    const size_t fadeStart = in.size();
    const int mixed = runCrossfade();
    EXPECT_NEAR(mixed, 10000, 5);
    EXPECT_EQ(line.getDelayA(), 100);

    // First faded sample: weight 0.0001 on the new tap; each output is a mix
    // of the two taps whose weight on the new one only grows.
    EXPECT_NEAR(out[fadeStart], in[fadeStart] * 0.9999f + inputAt(fadeStart, 100) * 0.0001f, 1e-3f);
    float previousWeight = 0.0f;
    for (size_t t = fadeStart; t < fadeStart + (size_t) mixed; ++t)
    {
        const float weight = (in[t] - out[t]) / (in[t] - inputAt(t, 100));   // the taps differ by 100
        ASSERT_GE(weight, previousWeight - 1e-3f) << t;
        ASSERT_LE(weight, 1.0f + 1e-3f) << t;
        previousWeight = weight;
    }

    const size_t after = run(256);
    for (size_t t = after; t < after + 256; ++t)
        ASSERT_EQ(out[t], inputAt(t, 100));
}

TEST_F(DelayFixture, ChangesDuringACrossfadeWaitAndOnlyTheLatestCounts)
{
    line.setPendingDelay(100);
    run(32);
    ASSERT_TRUE(line.isCrossfading());

    run(3000);
    line.setPendingDelay(200);
    run(64);
    line.setPendingDelay(300);
    run(64);
    EXPECT_EQ(line.getDelayB(), 100) << "a running crossfade is never redirected";

    // The fade to 100 ends inside some block; the rest of that block is the
    // plain 100-sample tap, and the waiting request starts at its end.
    size_t block = 0;
    for (int k = 0; k < 200 && line.getDelayA() != 100; ++k)
        block = run(64);
    ASSERT_EQ(line.getDelayA(), 100);
    EXPECT_EQ(out[block + 63], inputAt(block + 63, 100));
    EXPECT_TRUE(line.isCrossfading());
    EXPECT_EQ(line.getDelayB(), 300);
    EXPECT_EQ(line.getPendingDelay(), DelayLine::knNoRequest);

    runCrossfade();
    EXPECT_EQ(line.getDelayA(), 300);
    const size_t after = run(128);
    for (size_t t = after; t < after + 128; ++t)
        ASSERT_EQ(out[t], inputAt(t, 300));
}

TEST_F(DelayFixture, RequestForTheDelayInUseDoesNothing)
{
    line.setPendingDelay(0);
    run(64);
    EXPECT_FALSE(line.isCrossfading());
    EXPECT_EQ(line.getPendingDelay(), 0);
    EXPECT_EQ(out, in);
}

TEST_F(DelayFixture, RequestsOutsideTheRingAreHeldToIt)
{
    line.setPendingDelay(-5);
    EXPECT_EQ(line.getPendingDelay(), 0);
    line.setPendingDelay(2000000);
    EXPECT_EQ(line.getPendingDelay(), DelayLine::knDefaultSize);
}

TEST_F(DelayFixture, LongestDelayReadsTheOldestSampleOfTheRing)
{
    DelayLine small;
    small.allocate(1000);
    small.setPendingDelay(1000);
    std::vector<float> block(1, 0.0f);
    small.process(block.data(), 1);   // starts the crossfade
    ASSERT_TRUE(small.isCrossfading());
    std::vector<float> all;
    for (int t = 0; t < 12000; ++t)
    {
        float x = 1.0f + (float) t;
        small.process(&x, 1);
        all.push_back(x);
    }
    EXPECT_EQ(all.back(), 1.0f + 11999.0f - 1000.0f);
}

// Steady blocks are copied in runs; blocks longer than the ring minus the
// delay, and runs that wrap, must still give the exact lag.
TEST(CDelayDoubleBufferFilter, SteadyBlocksOfAnyLengthKeepTheExactLag)
{
    for (int delay : { 0, 1, 700, 1000 })
    {
        CDelayDoubleBufferFilter<float> line;
        line.allocate(1000);
        line.setPendingDelay(delay);
        std::vector<float> silence(1, 0.0f);
        line.process(silence.data(), 1);
        while (line.isCrossfading())
            line.process(silence.data(), 1);

        std::vector<float> in, out;
        for (int blockSize : { 613, 1, 2500, 999, 1001, 64, 4000 })
        {
            std::vector<float> block((size_t) blockSize);
            for (auto& x : block)
                x = 1.0f + (float) in.size() + (float) (&x - block.data());
            in.insert(in.end(), block.begin(), block.end());
            line.process(block.data(), blockSize);
            out.insert(out.end(), block.begin(), block.end());
        }
        for (size_t t = (size_t) delay; t < in.size(); ++t)
            ASSERT_EQ(out[t], in[t - (size_t) delay]) << "delay " << delay << ", sample " << t;
    }
}

// The line works on whole runs; this model takes one sample at a time, as
// the crossfade is defined: write, read both taps, step the fade by 0.0001 in
// single precision, mix with the weight from before the step.
namespace
{
struct OneSampleModel
{
    std::vector<float> ring;
    int size = 0, delayA = 0, delayB = 0, writeIndex = 0, pending = 0;
    float fade = 0.0f;

    explicit OneSampleModel(int ringSize) : ring((size_t) ringSize + 1, 0.0f), size(ringSize) {}

    void process(float* samples, int n)
    {
        const int length = size + 1;
        for (int i = 0; i < n; ++i)
        {
            writeIndex = writeIndex >= size ? 0 : writeIndex + 1;
            ring[(size_t) writeIndex] = samples[i];
            const float a = ring[(size_t) ((writeIndex - delayA + length) % length)];
            const float b = ring[(size_t) ((writeIndex - delayB + length) % length)];
            const float f = fade;
            if (f > 0.0f)
            {
                fade = f + 0.0001f;
                if (fade >= 1.0f)
                {
                    std::swap(delayA, delayB);
                    fade = 0.0f;
                }
            }
            samples[i] = a * (1.0f - f) + b * f;
        }
        if (fade == 0.0f && pending != -1 && pending != delayA)
        {
            delayB = pending;
            fade = 0.0001f;
            pending = -1;
        }
    }
};
}

// Ring sizes, block lengths (none, single samples, longer than the ring) and
// requests at random, up to the longest delay the ring gives: the taps wrap at
// every place in a run, crossfades end at every place in a block.
TEST(CDelayDoubleBufferFilter, RunsGiveWhatOneSampleAtATimeGives)
{
    for (int ringSize : { 37, 1000, 20011 })
    {
        juce::Random random(ringSize);
        DelayLine line;
        line.allocate(ringSize);
        OneSampleModel model(ringSize);

        for (int block = 0; block < 3000; ++block)
        {
            if (random.nextInt(4) == 0)
            {
                const int delay = random.nextInt(8) == 0 ? ringSize : random.nextInt(ringSize + 1);
                line.setPendingDelay(delay);
                model.pending = delay;
            }
            const int pick = random.nextInt(10);
            const int n = pick == 0 ? 0 : pick == 1 ? 1 : pick == 2 ? ringSize + random.nextInt(300) : random.nextInt(600);
            std::vector<float> samples((size_t) n);
            for (auto& x : samples)
                x = random.nextFloat() * 2.0f - 1.0f;
            auto expected = samples;
            line.process(samples.data(), n);
            model.process(expected.data(), n);

            for (int i = 0; i < n; ++i)
                ASSERT_NEAR(samples[(size_t) i], expected[(size_t) i], 1.0e-6f)
                    << "ring " << ringSize << ", block " << block << ", sample " << i;
            ASSERT_EQ(line.getDelayA(), model.delayA) << "ring " << ringSize << ", block " << block;
            ASSERT_EQ(line.getDelayB(), model.delayB) << "ring " << ringSize << ", block " << block;
            ASSERT_EQ(line.getFadePosition(), model.fade) << "ring " << ringSize << ", block " << block;
            ASSERT_EQ(line.getPendingDelay(), model.pending) << "ring " << ringSize << ", block " << block;
        }
    }
}

TEST(CDelayDoubleBufferFilter, UnallocatedLinePassesTheSignal)
{
    DelayLine line;
    line.setPendingDelay(100);
    std::vector<float> block { 1.0f, 2.0f, 3.0f };
    line.process(block.data(), 3);
    EXPECT_EQ(block, (std::vector<float> { 1.0f, 2.0f, 3.0f }));
}

// A channel's whole correction path as the processor runs it: the delay line,
// then the polarity ramp. On a 1 kHz sine at -6 dBFS no change may step from
// one sample to the next by more than the sine itself does, plus 10 %.
namespace
{
struct ClickCase
{
    int blockSize;
    int delay;            // new delay requested
    bool invert;          // polarity flip requested at the same time
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.blockSize << "/" << c.delay; }

class CorrectionPathClicks : public ::testing::TestWithParam<ClickCase> {};
}

TEST_P(CorrectionPathClicks, DelayAndPolarityChangesDoNotClick)
{
    const auto param = GetParam();
    constexpr double sampleRate = 48000.0;
    const int total = 48000;   // one second: a change, a change back during the fade, both settled
    const auto sine = TestSignals::sine(TestSignals::dbToGain(-6.0f), 1000.0, sampleRate, total);

    DelayLine line;
    line.allocate();
    Ramp polarity;
    polarity.init(500, 1.0f);

    std::vector<float> output;
    juce::AudioBuffer<float> block(1, param.blockSize);
    for (int start = 0, b = 0; start < total; start += param.blockSize, ++b)
    {
        if (start >= 4800 && start < 4800 + param.blockSize)   // after 0.1 s
        {
            line.setPendingDelay(param.delay);
            polarity.setTargetGain(param.invert ? -1.0f : 1.0f);
        }
        if (start >= 12000 && start < 12000 + param.blockSize)   // back again while still fading
        {
            line.setPendingDelay(param.delay / 3);
            polarity.setTargetGain(1.0f);
        }

        const int n = juce::jmin(param.blockSize, total - start);
        block.setSize(1, n, false, false, true);
        block.copyFrom(0, 0, sine.data() + start, n);
        line.process(block.getWritePointer(0), n);
        polarity.process(block, 0);
        output.insert(output.end(), block.getReadPointer(0), block.getReadPointer(0) + n);
    }

    const float sineStep = TestSignals::largestStep(sine);
    EXPECT_LE(TestSignals::largestStep(output), sineStep * 1.10f)
        << "sine's own largest step " << sineStep;
}

INSTANTIATE_TEST_SUITE_P(
    BlockSizes, CorrectionPathClicks,
    ::testing::Values(ClickCase { 64, 24, true },    // half a period: the taps cancel mid-fade
                      ClickCase { 100, 37, true },
                      ClickCase { 512, 480, false },
                      ClickCase { 512, 1000, true },
                      ClickCase { 441, 12000, true }),
    [](const auto& info)
    {
        return "Block" + std::to_string(info.param.blockSize) + "Delay" + std::to_string(info.param.delay)
             + (info.param.invert ? "Inverted" : "");
    });

// Requests from another thread (as from the message thread while the host
// plays) land between or during blocks at random; none may make the running
// crossfade or ramp jump.
TEST(CorrectionPathClicksUnderRequests, RequestsFromAnotherThreadNeverClick)
{
    constexpr double sampleRate = 48000.0;
    const int total = 96000;
    const auto sine = TestSignals::sine(TestSignals::dbToGain(-6.0f), 1000.0, sampleRate, total);

    CDelayDoubleBufferFilter<float> line;
    line.allocate();
    Ramp polarity;
    polarity.init(500, 1.0f);

    std::atomic<bool> running { true };
    std::thread requester([&]
    {
        juce::Random random(42);
        while (running.load())
        {
            line.setPendingDelay(random.nextInt(2000));
            polarity.setTargetGain(random.nextBool() ? -1.0f : 1.0f);
            std::this_thread::sleep_for(std::chrono::microseconds(random.nextInt(200)));
        }
    });

    std::vector<float> output;
    juce::AudioBuffer<float> block(1, 256);
    for (int start = 0; start < total; start += 256)
    {
        block.copyFrom(0, 0, sine.data() + start, 256);
        line.process(block.getWritePointer(0), 256);
        polarity.process(block, 0);
        output.insert(output.end(), block.getReadPointer(0), block.getReadPointer(0) + 256);
    }
    running = false;
    requester.join();

    EXPECT_LE(TestSignals::largestStep(output), TestSignals::largestStep(sine) * 1.10f);
}

// Several instances under load from both sides at once, as in a busy
// session: the audio thread automates delay, polarity and bypass and
// processes every instance, while the message thread runs the timers, presses
// Align and Cancel, moves instances between groups and saves and restores
// states that switch programs. Run under ThreadSanitizer (tools/sanitize.sh)
// this finds data races; in every build it checks that afterwards each
// instance plays exactly what its parameters say.

#include "support/InProcessSession.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace CorvaneParam;

namespace
{
constexpr int kBlock = 512;
constexpr int kNumInstances = 3;
constexpr int kNumStates = 4;
// One sample expressed as a normalised delay.
constexpr float kSample = 1.0f / kMaxDelaySamples;

// Eight seconds of seeded noise per channel, so every run feeds the same audio.
juce::AudioBuffer<float> noiseTrack(int channels, int seed)
{
    juce::Random random(seed);
    juce::AudioBuffer<float> track(channels, 48000 * 8);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < track.getNumSamples(); ++i)
            track.setSample(c, i, random.nextFloat() - 0.5f);
    return track;
}

// The sample index and value of the largest magnitude in a channel.
std::pair<int, float> peakOf(const std::vector<float>& samples)
{
    // Starts at index 0 and keeps the earliest of equal peaks; an empty channel gives index 0 and
    // value 0.
    int at = 0;
    for (int i = 1; i < (int) samples.size(); ++i)
        if (std::abs(samples[(size_t) i]) > std::abs(samples[(size_t) at]))
            at = i;
    return { at, samples.empty() ? 0.0f : samples[(size_t) at] };
}
} // namespace

TEST(CorvaneStressTest, InstancesPlayWhatTheirParametersSayAfterConcurrentAutomationAndRestores)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    InProcessSession session(48000.0, kBlock);
    // Instance 1 is mono and the others are stereo, so both layouts meet the same load.
    for (int i = 0; i < kNumInstances; ++i)
        session.addInstance(noiseTrack(i == 1 ? 1 : 2, 10 + i));

    // States whose current programs hold different delays and polarities.
    std::vector<juce::MemoryBlock> states[kNumInstances];
    for (int i = 0; i < kNumInstances; ++i)
    {
        auto& p = session.getProcessor(i);
        for (int program = 0; program < kNumStates; ++program)
        {
            // Programs 0, 3, 6 and 9. Instance 2 with program 3 gets a left delay of 314 samples
            // and a right delay of 153.
            p.setCurrentProgram(program * 3);
            p.setParameter(DelayAmountL, (float) (100 * program + 7 * i) * kSample);
            p.setParameter(DelayAmountR, (float) (50 * program + 3) * kSample);
            p.setParameter(PolarityL, (float) (program % 2));
            p.setParameter(PolarityR, (float) ((program / 2) % 2));
            p.setParameter(BypassL, 0.0f);
            juce::MemoryBlock state;
            p.getStateInformation(state);
            states[i].push_back(state);
        }
    }
    session.setPlaying(true);

    std::atomic<bool> audioDone { false };
    // The audio thread sets every instance's parameters from the block number and then processes;
    // block 10 of instance 1 gives left 135 and right 71 samples.
    std::thread audio([&] {
        for (int block = 0; block < 600; ++block)
        {
            for (int i = 0; i < kNumInstances; ++i)
            {
                auto& p = session.getProcessor(i);
                p.setParameter(DelayAmountL, (float) ((block * 13 + i * 5) % 400) * kSample);
                p.setParameter(DelayAmountR, (float) ((block * 7 + i) % 300) * kSample);
                p.setParameter(PolarityL, (float) ((block / 3 + i) % 2));
                p.setParameter(PolarityR, (float) ((block / 5) % 2));
                // The right channel is bypassed every seventeenth block.
                p.setParameter(BypassR, block % 17 == 0 ? 1.0f : 0.0f);
            }
            session.processAudioOnly(kBlock);
        }
        audioDone = true;
    });

    juce::Random random(99);
    // The message thread keeps acting until the audio thread is done, cycling through five actions
    // on a random instance.
    for (int round = 0; ! audioDone; ++round)
    {
        const int i = random.nextInt(kNumInstances);
        session.runTimers();
        switch (round % 5)
        {
            case 0: session.pressAlign(i); break;
            case 1: session.pressCancel(i); break;
            case 2: session.setGroup(i, random.nextInt(4)); break;
            case 3:
            {
                const auto& state = states[i][(size_t) random.nextInt(kNumStates)];
                session.getProcessor(i).setStateInformation(state.getData(), (int) state.getSize());
                break;
            }
            default:
            {
                juce::MemoryBlock saved;
                session.getProcessor(i).getStateInformation(saved);
                // The saved state is discarded; saving is here only to run alongside the audio
                // thread.
                break;
            }
        }
    }
    audio.join();

    // Quiet again: no capture, no calculation left to apply.
    for (int i = 0; i < kNumInstances; ++i)
        session.pressCancel(i);
    ASSERT_TRUE(session.waitForResults(30.0));
    session.setPlaying(false);

    for (int i = 0; i < kNumInstances; ++i)
    {
        SCOPED_TRACE("instance " + std::to_string(i));
        auto& p = session.getProcessor(i);
        const int channels = p.getTotalNumInputChannels();
        const bool all = p.getParam(Bypass).value != 0.0f;
        const int delayParam[2] = { DelayAmountL, DelayAmountR };
        const int polarityParam[2] = { PolarityL, PolarityR };
        const int bypassParam[2] = { BypassL, BypassR };

        int expectedDelay[2] = {};
        float expectedSign[2] = { 1.0f, 1.0f };
        for (int c = 0; c < channels; ++c)
        {
            // A bypassed channel, alone or through Bypass, must pass the impulse unchanged: no
            // delay and a positive sign.
            const bool bypassed = all || p.getParam(bypassParam[c]).value != 0.0f;
            expectedDelay[c] = bypassed ? 0 : (int) std::nearbyint(p.getParam(delayParam[c]).value * kMaxDelaySamples);
            expectedSign[c] = ! bypassed && p.getParam(polarityParam[c]).value != 0.0f ? -1.0f : 1.0f;
        }

        // Let delay changes and polarity ramps settle, then send one impulse.
        juce::AudioBuffer<float> block(channels, kBlock);
        // A hundred silent blocks let delay changes and polarity ramps settle before the impulse.
        for (int n = 0; n < 100; ++n)
        {
            block.clear();
            session.processInstance(i, block);
        }
        // The longest delay plus two blocks: a delay of 399 gives 1423, read as three blocks or
        // 1536 samples.
        const int span = juce::jmax(expectedDelay[0], expectedDelay[1]) + 2 * kBlock;
        std::vector<std::vector<float>> out((size_t) channels);
        for (int done = 0; done < span; done += kBlock)
        {
            block.clear();
            // One unit impulse at sample 0 of the first block on every channel.
            if (done == 0)
                for (int c = 0; c < channels; ++c)
                    block.setSample(c, 0, 1.0f);
            session.processInstance(i, block);
            for (int c = 0; c < channels; ++c)
                out[(size_t) c].insert(out[(size_t) c].end(), block.getReadPointer(c), block.getReadPointer(c) + kBlock);
        }

        for (int c = 0; c < channels; ++c)
        {
            const auto [at, value] = peakOf(out[(size_t) c]);
            // The peak must sit at the expected delay, with the expected sign at unit size.
            EXPECT_EQ(at, expectedDelay[c]) << "channel " << c;
            EXPECT_NEAR(value, expectedSign[c], 1.0e-5f) << "channel " << c;
        }
    }
}

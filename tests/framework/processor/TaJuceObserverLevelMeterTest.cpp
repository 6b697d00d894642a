/*
 * Tests a level meter that watches audio blocks and reports their peak in decibels, with a
 * fall-back that lowers the shown level over time. Blocks go in through observeBlock. getLevelDb,
 * given a time, takes up the largest peak since the previous reading and shows whichever is
 * higher, that peak or the level fallen since. getLevelWithoutBallisticsDb reports the peak alone.
 * The fixture moves its clock by hand, so the time between readings, and with it the fall, is
 * exact.
 */
#include "framework/processor/TaJuceObserverLevelMeter.h"

#include <gtest/gtest.h>

namespace
{
// Every sample of a channel holds one value, so that channel's peak is the absolute value of it.
juce::AudioBuffer<float> stereo(float left, float right, int numSamples = 32)
{
    juce::AudioBuffer<float> b(2, numSamples);
    juce::FloatVectorOperations::fill(b.getWritePointer(0), left, numSamples);
    juce::FloatVectorOperations::fill(b.getWritePointer(1), right, numSamples);
    return b;
}

juce::AudioBuffer<float> mono(float value, int numSamples = 32)
{
    juce::AudioBuffer<float> b(1, numSamples);
    juce::FloatVectorOperations::fill(b.getWritePointer(0), value, numSamples);
    return b;
}

// Meters read on a clock the test moves, so the fall-back is exact.
struct MeterFixture : ::testing::Test
{
    juce::Time clock { juce::Time::getCurrentTime() };

    // The clock advances before the read, so the meter sees exactly this many milliseconds since
    // the previous reading.
    float readAfter(TaJuceObserverLevelMeter& meter, int milliseconds)
    {
        clock = clock + juce::RelativeTime::milliseconds(milliseconds);
        return meter.getLevelDb(clock);
    }
};

// One row per selection: the channel given to setChannel, the sample values, whether the block is
// stereo, and the expected peak as a linear amplitude.
struct SelectionCase
{
    int channel;
    float left, right;
    bool stereoBlock;
    float expectedPeak;   // 0 or less: nothing measured (ignored, or silence)
};
}

TEST(TaJuceObserverLevelMeter, ChannelSelectionPicksWhatIsMeasured)
{
    // Worked values: 100 is the mid, (L+R)/2, so 0.5 and 0.25 give 0.375. 101 is the side,
    // (L-R)/2, so 0.5 and -0.5 give 0.5. 102 takes the largest absolute value over all channels,
    // 0.75 here.
    const SelectionCase cases[] = {
        { 0, 0.5f, -0.25f, true, 0.5f },
        { 1, 0.5f, -0.25f, true, 0.25f },
        { 3, 0.5f, -0.25f, true, -1.0f },     // no such channel
        { -1, 0.5f, -0.25f, true, -1.0f },    // nothing selected
        { -7, 0.5f, -0.25f, true, -1.0f },    // nonsense selection: ignored, not read out of bounds
        { 100, 0.5f, -0.5f, true, 0.0f },     // mid of opposite signals
        { 101, 0.5f, -0.5f, true, 0.5f },     // side
        { 100, 0.5f, 0.25f, true, 0.375f },
        { 101, 0.5f, 0.25f, true, 0.125f },
        { 100, 0.5f, 0.0f, false, -1.0f },    // mid needs two channels
        { 101, 0.5f, 0.0f, false, -1.0f },
        { 102, 0.5f, -0.75f, true, 0.75f },   // every channel
        { 102, -0.3f, 0.0f, false, 0.3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << (c.stereoBlock ? " stereo" : " mono"));
        TaJuceObserverLevelMeter::Ptr meter(new TaJuceObserverLevelMeter(-1));
        meter->setChannel(c.channel);
        meter->observeBlock(c.stereoBlock ? stereo(c.left, c.right) : mono(c.left));
        // The un-smoothed level is checked only after getLevelDb, which takes up the observed
        // peak, as the peak test below relies on.
        meter->getLevelDb();

        // Zero or less means the -1.0e10 floor; otherwise the result is 20·log10 of the peak, so
        // 0.25 gives about -12.04 dB.
        if (c.expectedPeak <= 0.0f)
            EXPECT_EQ(meter->getLevelWithoutBallisticsDb(), -1.0e10f);
        else
            EXPECT_NEAR(meter->getLevelWithoutBallisticsDb(), 20.0f * std::log10(c.expectedPeak), 1e-4f);
    }
}

TEST_F(MeterFixture, FullScaleIsZeroDbAndATenthIsMinusTwenty)
{
    // The constructor takes the channel to read. The sign is dropped, so -1.0 reads 0 dB and 0.1
    // reads 20·log10(0.1) = -20 dB.
    TaJuceObserverLevelMeter full(0), tenth(0);
    full.observeBlock(mono(-1.0f));
    tenth.observeBlock(mono(0.1f));
    EXPECT_NEAR(full.getLevelDb(clock), 0.0f, 1e-5f);
    EXPECT_NEAR(tenth.getLevelDb(clock), -20.0f, 1e-4f);
}

TEST_F(MeterFixture, LevelFallsBackFortyDbInThreeSecondsUntilANewPeakIsHigher)
{
    TaJuceObserverLevelMeter meter(0);
    meter.observeBlock(mono(1.0f));
    EXPECT_NEAR(readAfter(meter, 0), 0.0f, 1e-5f);

    // 40 dB over 3 s is about 13.33 dB per second, so each 300 ms step lowers the shown level by 4
    // dB from the 0 dB peak.
    for (float expected : { -4.0f, -8.0f, -12.0f })
    {
        meter.observeBlock(mono(0.0f));
        EXPECT_NEAR(readAfter(meter, 300), expected, 1e-3f);
    }

    meter.observeBlock(mono(0.1f));                       // -20 dB: lower than the fallen -16
    EXPECT_NEAR(readAfter(meter, 300), -16.0f, 1e-3f);
    meter.observeBlock(mono(0.5f));                       // -6 dB: higher, shown at once
    EXPECT_NEAR(readAfter(meter, 300), 20.0f * std::log10(0.5f), 1e-3f);
}

TEST_F(MeterFixture, WithoutFallBackSilenceShowsAtOnce)
{
    TaJuceObserverLevelMeter meter(0);
    // With no fall-back the shown level follows each peak at once, so a silent block drops
    // straight to the floor.
    meter.setFallRateDbPerSecond(TaJuceObserverLevelMeter::kfNoFallBack);
    meter.observeBlock(mono(1.0f));
    EXPECT_NEAR(readAfter(meter, 0), 0.0f, 1e-5f);
    meter.observeBlock(mono(0.0f));
    EXPECT_EQ(readAfter(meter, 30), -1.0e10f);
}

TEST_F(MeterFixture, ReadingsWithoutNewBlocksReuseTheLastPeak)
{
    TaJuceObserverLevelMeter meter(0);
    meter.setFallRateDbPerSecond(TaJuceObserverLevelMeter::kfNoFallBack);
    meter.observeBlock(mono(0.1f));
    EXPECT_NEAR(readAfter(meter, 30), -20.0f, 1e-4f);
    EXPECT_NEAR(readAfter(meter, 30), -20.0f, 1e-4f);

    // With the fall-back on, the fallen level wins while it is still higher.
    TaJuceObserverLevelMeter falling(0);
    falling.observeBlock(mono(1.0f));
    // Two readings at the same time cause no fall; the fall from 0 dB starts only once time
    // passes.
    readAfter(falling, 0);
    readAfter(falling, 0);
    falling.observeBlock(mono(0.1f));
    EXPECT_NEAR(readAfter(falling, 300), -4.0f, 1e-3f);
    EXPECT_NEAR(readAfter(falling, 300), -8.0f, 1e-3f);   // same peak (-20 dB) again, fallen is higher
}

TEST_F(MeterFixture, PeakIsTheLargestSinceTheLastReading)
{
    // Channel 1 is read, so the left channel's 0.9 is ignored. The first reading gets 0.5, the
    // largest right peak of three blocks, and the next reading starts afresh with 0.2.
    TaJuceObserverLevelMeter meter(1);
    meter.setFallRateDbPerSecond(TaJuceObserverLevelMeter::kfNoFallBack);
    meter.observeBlock(stereo(0.0f, 0.1f));
    meter.observeBlock(stereo(0.0f, 0.5f));
    meter.observeBlock(stereo(0.9f, 0.2f));
    EXPECT_NEAR(readAfter(meter, 20), 20.0f * std::log10(0.5f), 1e-4f);
    meter.observeBlock(stereo(0.0f, 0.2f));
    EXPECT_NEAR(readAfter(meter, 20), 20.0f * std::log10(0.2f), 1e-4f);
}

TEST_F(MeterFixture, ClearGoesBackToTheFloor)
{
    TaJuceObserverLevelMeter meter(0);
    meter.observeBlock(mono(1.0f));
    readAfter(meter, 0);
    // Clearing drops the taken-up peak, so the un-smoothed level is back at the floor.
    meter.clear();
    EXPECT_EQ(meter.getLevelWithoutBallisticsDb(), -1.0e10f);
    // Shown level restarts at -1000 dB and keeps sinking.
    EXPECT_NEAR(readAfter(meter, 300), -1004.0f, 1e-2f);
}

TEST(TaJuceObserverLevelMeter, FreshMeterShowsTheFloor)
{
    TaJuceObserverLevelMeter meter(0);
    // This reads on the real clock, so only a narrow range just below -1000 dB is checked.
    EXPECT_LE(meter.getLevelDb(), -1000.0f);
    EXPECT_GT(meter.getLevelDb(), -1001.0f);
}

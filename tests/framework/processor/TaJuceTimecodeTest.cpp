/*
 * Tests the timecode helpers over the 18 rate codes. convertSecondsToFrames turns seconds into a
 * frame-label number and reports the nominal labels per second. getTimeAsStringTimecode prints
 * that number as HH:MM:SS with ':' or ';' before the frame field, using three frame digits at 100
 * fps and above. Other functions name rates, resolve the stored rate parameter and map host
 * frame-rate types.
 */
#include "framework/processor/TaJuceTimecode.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
struct TimecodeCase
{
    double seconds;
    int rate;
    const char* text;
};

// The rate is cast straight to FrameRateEnum so invalid codes can be tried too.
void expectTimecodes(std::initializer_list<TimecodeCase> cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at rate " << c.rate);
        EXPECT_EQ(getTimeAsStringTimecode(c.seconds, (FrameRateEnum) c.rate), juce::String(c.text));
    }
}
}

// At 29.97 DF, 3661.5 s is 109735 real frames plus 2 dropped labels in each of 55 non-tenth
// minutes, giving 109845 labels. At 30 per second that is 3661.5 s, printed as 01:01:01;15.
TEST(TaJuceTimecode, OneHourOneMinuteAndABitAtEveryRate)
{
    // The drop-frame rates keep labels in step with the clock (29.97, 59.94,
    // 119.88) or run ahead of it by the dropped labels (30, 60, 120 DF).
    expectTimecodes({
        { 3661.5, 0, "01:01:01;12" },
        { 3661.5, 1, "01:01:01:12" },
        { 3661.5, 2, "01:01:01:12" },
        { 3661.5, 3, "01:01:01;15" },
        { 3661.5, 4, "01:00:57:25" },
        { 3661.5, 5, "01:01:05;05" },
        { 3661.5, 6, "01:01:01:15" },
        { 3661.5, 7, "01:01:01:24" },
        { 3661.5, 8, "01:01:01:25" },
        { 3661.5, 9, "01:01:01;30" },
        { 3661.5, 10, "01:00:57:50" },
        { 3661.5, 11, "01:01:05;10" },
        { 3661.5, 12, "01:01:01:30" },
        { 3661.5, 13, "01:01:01:050" },
        { 3661.5, 14, "01:01:01;060" },
        { 3661.5, 15, "01:00:57:100" },
        { 3661.5, 16, "01:01:05;020" },
        { 3661.5, 17, "01:01:01:060" },
    });
}

// A negative time prints its magnitude after a '-', which stays even when that magnitude rounds to
// zero frames. 90000 s is 25 h and wraps to 01:00:00:00.
TEST(TaJuceTimecode, NegativeTimesAndTheStart)
{
    expectTimecodes({
        { -1.0, 2, "-00:00:01:00" },
        { -3661.5, 3, "-01:01:01;15" },
        { -3661.5, 16, "-01:01:05;020" },
        { -0.5, 17, "-00:00:00:060" },
        { -0.001, 6, "-00:00:00:00" },
        { 0.0, 3, "00:00:00;00" },
        { 0.0, 13, "00:00:00:000" },
        { 90000.0, 2, "01:00:00:00" },   // past a day the hours start again
    });
}

// At 29.97 DF, 60.061 s is 1800 real frames plus 2 dropped labels, giving 1802, printed as
// 01:00;02. At 600 s the 18 dropped labels make 18000, exactly 10:00;00. At 30 DF those 18 labels
// are added to 18000 real frames, giving 10:00;18.
TEST(TaJuceTimecode, DropFrameMinuteBoundaries)
{
    // Each minute skips its first labels (2, 4 or 8) except every tenth minute.
    expectTimecodes({
        // 29.97 DF
        { 60.0, 3, "00:00:59;28" },
        { 60.03, 3, "00:00:59;29" },
        { 60.061, 3, "00:01:00;02" },
        { 61.0, 3, "00:01:01;00" },
        { 599.99, 3, "00:09:59;29" },
        { 600.0, 3, "00:10:00;00" },
        { 660.0601, 3, "00:11:00;02" },
        // 59.94 DF
        { 60.044, 9, "00:00:59;59" },
        { 60.0601, 9, "00:01:00;04" },
        { 599.99, 9, "00:09:59;59" },
        { 600.0, 9, "00:10:00;00" },
        { 660.0601, 9, "00:11:00;04" },
        // 119.88 DF
        { 60.052, 14, "00:00:59;119" },
        { 60.0601, 14, "00:01:00;008" },
        { 600.0, 14, "00:10:00;000" },
        // 30, 60 and 120 DF count real frames and label them the same way
        { 59.99, 5, "00:00:59;29" },
        { 60.0, 5, "00:01:00;02" },
        { 600.0, 5, "00:10:00;18" },
        { 60.0, 11, "00:01:00;04" },
        { 60.0, 16, "00:01:00;008" },
        // 23.976 labels at 24 and skips nothing
        { 60.0, 0, "00:01:00;00" },
        { 61.0, 0, "00:01:01;00" },
    });
}

TEST(TaJuceTimecode, EveryDropFrameLabelSequenceIsGapless)
{
    // Walking one frame at a time through 11 minutes, consecutive labels differ
    // by one frame, except at minute starts, which skip exactly the dropped labels.
    struct Rate
    {
        int code;
        double countingRate;
        int dropped;
    };
    for (const auto& rate : { Rate { 3, 29.97, 2 }, Rate { 5, 30.0, 2 }, Rate { 9, 59.94, 4 },
                              Rate { 11, 60.0, 4 }, Rate { 14, 119.88, 8 }, Rate { 16, 120.0, 8 } })
    {
        SCOPED_TRACE(rate.code);
        int fps = 0;
        long long previous = -1;
        // 660 s reaches minute 11, so the walk covers both the tenth-minute exception and a
        // dropping minute after it.
        const long long totalFrames = (long long) (660.0 * rate.countingRate);

        for (long long n = 0; n < totalFrames; ++n)
        {
            // The middle of frame n, away from rounding at its edges.
            const double seconds = (n + 0.5) / rate.countingRate;
            const long long label = convertSecondsToFrames(seconds, (FrameRateEnum) rate.code, fps);
            if (previous >= 0)
            {
                // A label at second 0 whose frame equals the drop count is the first after a skip;
                // at 29.97 DF, 59;29 is followed by 01:00;02, a step of 3.
                const bool minuteStart = (label / fps) % 60 == 0 && label % fps == rate.dropped;
                const bool tenthMinute = ((label / fps) / 60) % 10 == 0;
                const long long expectedStep = (minuteStart && ! tenthMinute) ? rate.dropped + 1 : 1;
                ASSERT_EQ(label - previous, expectedStep) << "frame " << n;
            }
            previous = label;
        }
    }
}

TEST(TaJuceTimecode, FrameCountsAndNominalRates)
{
    struct Case
    {
        double seconds;
        int rate;
        long long frames;
        int fps;
    };
    // Counts are label numbers: 61 s at 29.97 DF is 1828 real frames plus 2, giving 1830. Non-drop
    // rates floor, so 1 s at 29.97 gives 29. Invalid codes give 0 with fps 30, and non-finite
    // times give 0 while still setting the rate's fps.
    const Case cases[] = {
        { 60.0, 3, 1798, 30 },
        { 61.0, 3, 1830, 30 },
        { -61.0, 3, -1830, 30 },
        { 1.5, 13, 150, 100 },
        { 1.0, 4, 29, 30 },
        { 600.0, 9, 36000, 60 },
        { 1.0, 15, 119, 120 },
        { 5.0, 18, 0, 30 },       // not a rate
        { 5.0, -1, 0, 30 },
        { std::numeric_limits<double>::quiet_NaN(), 6, 0, 30 },
        { std::numeric_limits<double>::infinity(), 2, 0, 25 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at rate " << c.rate);
        // fps starts at -1 so each case shows the call writes it.
        int fps = -1;
        EXPECT_EQ(convertSecondsToFrames(c.seconds, (FrameRateEnum) c.rate, fps), c.frames);
        EXPECT_EQ(fps, c.fps);
    }
}

TEST(TaJuceTimecode, InvalidRatesReadAsZero)
{
    // An invalid rate prints zero time and keeps only the sign of a negative input.
    expectTimecodes({
        { 3661.5, 18, "00:00:00:00" },
        { 3661.5, 1000, "00:00:00:00" },
        { 3661.5, -1, "00:00:00:00" },
        { -2.0, 18, "-00:00:00:00" },
    });
}

TEST(TaJuceTimecode, NamesOfEveryRate)
{
    const char* const expected[] = {
        "23.976 fps", "24 fps", "25 fps", "29.97 fps DF", "29.97 fps", "30 fps DF", "30 fps", "48 fps", "50 fps",
        "59.94 fps DF", "59.94 fps", "60 fps DF", "60 fps", "100 fps", "119.88 fps DF", "119.88 fps", "120 fps DF", "120 fps"
    };
    ASSERT_EQ(std::size(expected), (size_t) numFrameRates);

    for (int rate = 0; rate < numFrameRates; ++rate)
        EXPECT_EQ(getFrameRateName(rate), juce::String(expected[rate])) << rate;

    for (int rate : { -1, 18, 1000 })
        EXPECT_EQ(getFrameRateName(rate), "<unknown>") << rate;

    // At 119.88 DF, 1 s is 119.88 frames, so the label is frame 119 of second 0.
    EXPECT_EQ(getTimecodeAsString(61.0, frameRate29_97DF), "00:01:01;00 (29.97 fps DF)");
    EXPECT_EQ(getTimecodeAsString(1.0, frameRate119_88DF), "00:00:00;119 (119.88 fps DF)");
}

TEST(TaJuceTimecode, InvalidParameterFallsBackToStoredDefaultThenThirtyFps)
{
    struct Case
    {
        float value;
        float defaultValue;
        int expected;
        bool writeBack;
    };
    // A valid code is kept without write-back. Otherwise the stored default is used if it is
    // valid, else code 6 (30 fps), and write-back is asked for. Codes of 18 and above and negative
    // values are invalid, so 0.018 falls to the default 2.
    const Case cases[] = {
        { 0.003f, 0.006f, 3, false },
        { 0.0f, 0.006f, 0, false },
        { 0.017f, 0.006f, 17, false },
        { 0.02f, 0.012f, 12, true },     // code 20 -> the stored default
        { 0.018f, 0.002f, 2, true },
        { 0.02f, 0.05f, 6, true },       // both invalid -> 30 fps
        { 1.0f, 1.0f, 6, true },
        { -0.5f, 0.009f, 9, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.value << " / " << c.defaultValue);
        // writeBack starts opposite to the expectation so the call is shown to set it either way.
        bool writeBack = ! c.writeBack;
        EXPECT_EQ((int) resolveTimecodeFramerate(c.value, c.defaultValue, writeBack), c.expected);
        EXPECT_EQ(writeBack, c.writeBack);
    }

    EXPECT_FLOAT_EQ(frameRateToParamValue(12), 0.012f);
    EXPECT_FLOAT_EQ(frameRateToParamValue(5000), 1.0f);
}

TEST(TaJuceTimecode, HostFrameRatesThatAreFollowed)
{
    using PH = juce::AudioPlayHead;
    struct Case
    {
        PH::FrameRateType type;
        bool followed;
        int rate;
    };
    // Only the six host types that match a code are followed; 23.976, 60, 60 drop and unknown
    // return false and leave the rate unwritten.
    const Case cases[] = {
        { PH::fps24, true, 1 }, { PH::fps25, true, 2 }, { PH::fps2997, true, 4 }, { PH::fps30, true, 6 },
        { PH::fps2997drop, true, 3 }, { PH::fps30drop, true, 5 },
        { PH::fps23976, false, numFrameRates }, { PH::fps60, false, numFrameRates },
        { PH::fps60drop, false, numFrameRates }, { PH::fpsUnknown, false, numFrameRates },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE((int) c.type);
        FrameRateEnum rate = numFrameRates; // a value the call never writes
        EXPECT_EQ(getFrameRateForHostType(c.type, rate), c.followed);
        EXPECT_EQ((int) rate, c.rate);
    }
}

/*
 * Checks TaJuceProfiler against a clock the test drives by hand. Each fixture routes the
 * profiler's clock to a global millisecond counter. measure() advances the counter by an interval,
 * brackets the duration with beginItem and endItem, then winds the duration back, so the next
 * interval counts from this start. Expected averages are rebuilt from the 0.99 smoothing factor in
 * float arithmetic. A final test runs an audio thread against display reads and enable switches.
 */
#include "framework/processor/TaJuceProfiler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// A clock the test moves by hand.
double g_dFakeNowMs = 0.0;
// A free function, so it can be handed to setClock as a plain function pointer.
double fakeNow() { return g_dFakeNowMs; }

class TaJuceProfilerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Every test starts at 1000 ms with profiling on.
        g_dFakeNowMs = 1000.0;
        profiler.setClock(&fakeNow);
        profiler.setEnabled(true);
    }

    // One measurement of an item taking durationMs, starting intervalMs after the previous start.
    void measure(int index, double durationMs, double expectedMs, double intervalMs = 0.0)
    {
        // Example: from 1000 with interval 10 and duration 5, begin is at 1010 and end at 1015.
        // The clock then returns to 1010, so the next interval counts from this start.
        g_dFakeNowMs += intervalMs;
        profiler.beginItem(index, expectedMs);
        g_dFakeNowMs += durationMs;
        profiler.endItem(index);
        g_dFakeNowMs -= durationMs;
    }

    TaJuceProfiler profiler;
};

// The averaging weights as the item forms them.
const double newWeight = (double) (1.0f - 0.99f);
const double oldWeight = (double) 0.99f;
}

TEST_F(TaJuceProfilerTest, HasTheFourSectionsInOrder)
{
    ASSERT_EQ(profiler.getNumItems(), 4);
    EXPECT_EQ(profiler.getItem(0).m_strName, "Processor_processBlock (vs sampleRate)");
    EXPECT_EQ(profiler.getItem(1).m_strName, "Processor_timerCallback");
    EXPECT_EQ(profiler.getItem(2).m_strName, "Editor_render");
    EXPECT_EQ(profiler.getItem(3).m_strName, "Editor_updateGui");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(profiler.getItem(i).m_bShowFrequency, i == 2) << i;
}

TEST_F(TaJuceProfilerTest, BlockLoadIsSmoothedAndShownInPercent)
{
    // 480 samples at 48000 Hz last 10 ms.
    const double blockMs = TaJuceProfiler::getBlockDurationMs(480, 48000.0);
    ASSERT_DOUBLE_EQ(blockMs, 10.0);

    measure(TaJuceProfiler::itemProcessBlock, 35.0, blockMs);   // 3.5 times the block
    const auto& item = profiler.getItem(0);
    EXPECT_DOUBLE_EQ(item.m_dLastDuration, 35.0);
    // The average starts from zero, so the first ratio of 3.5 enters with only the new weight.
    EXPECT_DOUBLE_EQ(item.m_dAverageRatio, 3.5 * newWeight);
    EXPECT_DOUBLE_EQ(item.m_dMaximumRatio, 3.5);
    // The expected duration is cleared once the item ends.
    EXPECT_EQ(item.m_dExpectedDuration, 0.0);

    measure(TaJuceProfiler::itemProcessBlock, 5.0, blockMs, 10.0); // half the block
    // The second ratio, 5 / 10 = 0.5, is weighted as new, and the previous average is weighted as
    // old. The maximum stays at 3.5.
    EXPECT_DOUBLE_EQ(item.m_dAverageRatio, 0.5 * newWeight + 3.5 * newWeight * oldWeight);
    EXPECT_DOUBLE_EQ(item.m_dMaximumRatio, 3.5);
    EXPECT_DOUBLE_EQ(item.m_dMaximumDuration, 35.0);

    // The average ratio and the maximum ratio are shown as percentages with two decimals. A
    // maximum of 3.5 shows as 350.00%.
    const auto expected = juce::String("Processor_processBlock (vs sampleRate) ")
                        + juce::String(item.m_dAverageRatio * 100.0, 2) + "% (350.00%)";
    EXPECT_EQ(item.getDisplay(), expected);
}

TEST_F(TaJuceProfilerTest, SectionsWithoutExpectedDurationShowMilliseconds)
{
    measure(TaJuceProfiler::itemTimerCallback, 2.0, 0.0);
    // With no expected duration the line shows milliseconds. 2 ms times the 0.01 weight gives an
    // average of 0.02, and the maximum is 2.00.
    EXPECT_EQ(profiler.getItem(1).getDisplay(), "Processor_timerCallback 0.02 (2.00)");

    // Without a sample rate the block has no length and so no ratio.
    measure(TaJuceProfiler::itemProcessBlock, 4.0, TaJuceProfiler::getBlockDurationMs(512, 0.0));
    // A sample rate of 0 gives a block length of 0, so no ratio is formed. The line falls back to
    // milliseconds: 4 × 0.01 = 0.04.
    EXPECT_EQ(profiler.getItem(0).m_dMaximumRatio, 0.0);
    EXPECT_EQ(profiler.getItem(0).getDisplay(), "Processor_processBlock (vs sampleRate) 0.04 (4.00)");
}

TEST_F(TaJuceProfilerTest, RenderShowsItsFrequency)
{
    auto& item = profiler.getItem(TaJuceProfiler::itemEditorRender);
    EXPECT_EQ(item.getDisplay(), "Editor_render 0.00 (0.00)"); // no interval yet

    // Long steady run at 50 frames a second: the smoothed interval settles at 20 ms.
    for (int i = 0; i < 3000; ++i)
        measure(TaJuceProfiler::itemEditorRender, 1.0, 0.0, 20.0);

    EXPECT_NEAR(item.m_dAverageInterval, 20.0, 1e-6);
    EXPECT_TRUE(item.getDisplay().endsWith(", freq = 50.0Hz")) << item.getDisplay();
}

TEST_F(TaJuceProfilerTest, DisabledItemsKeepTheirValuesAndContinueLater)
{
    measure(TaJuceProfiler::itemEditorUpdateGui, 10.0, 0.0);
    const auto& item = profiler.getItem(3);
    const double average = item.m_dAverageDuration;

    profiler.setEnabled(false);
    EXPECT_FALSE(profiler.m_bEnabled);
    // A 500 ms measurement while disabled changes neither the average nor the maximum.
    measure(TaJuceProfiler::itemEditorUpdateGui, 500.0, 0.0, 5.0);
    EXPECT_DOUBLE_EQ(item.m_dAverageDuration, average);
    EXPECT_DOUBLE_EQ(item.m_dMaximumDuration, 10.0);

    profiler.setEnabled(true);
    measure(TaJuceProfiler::itemEditorUpdateGui, 10.0, 0.0, 5.0);
    // Once enabled again, the next measurement continues smoothing from the value that was kept.
    EXPECT_DOUBLE_EQ(item.m_dAverageDuration, 10.0 * newWeight + average * oldWeight);
}

TEST_F(TaJuceProfilerTest, EndWithoutBeginAndUnknownItemsDoNothing)
{
    profiler.endItem(TaJuceProfiler::itemTimerCallback);
    EXPECT_EQ(profiler.getItem(1).m_dAverageInterval, 0.0);
    EXPECT_EQ(profiler.getItem(1).m_dLastDuration, 0.0);

    // Index -1, index 4 while only four items exist, and index 17 are all ignored without effect.
    profiler.beginItem(-1);
    profiler.beginItem(4);
    profiler.endItem(17);

    // A newly added item starts disabled, with the same 0.99 smoothing as the others.
    profiler.addItem("Extra");
    ASSERT_EQ(profiler.getNumItems(), 5);
    EXPECT_FALSE(profiler.getItem(4).m_bEnabled);
    EXPECT_FLOAT_EQ(profiler.getItem(4).m_fSmoothing, 0.99f);
}

// The audio thread measures while the overlay reads the line and the editor
// switches profiling: every value read is one that was written (what a
// thread sanitizer checks).
TEST(TaJuceProfilerThreads, TheAudioThreadMeasuresWhileTheOverlayReadsAndTheEditorSwitches)
{
    TaJuceProfiler profiler;
    profiler.setEnabled(true);
    std::atomic<bool> stop { false };
    std::thread audio([&] {
        while (! stop)
        {
            profiler.beginItem(TaJuceProfiler::itemProcessBlock, 10.0);
            profiler.endItem(TaJuceProfiler::itemProcessBlock);
        }
    });
    // 2000 reads, switching profiling on or off every 100 reads, so twenty switches run during the
    // audio thread's measurements.
    for (int i = 0; i < 2000; ++i)
    {
        EXPECT_TRUE(profiler.getItem(TaJuceProfiler::itemProcessBlock).getDisplay().startsWith("Processor_processBlock"));
        if (i % 100 == 0)
            profiler.setEnabled(! profiler.m_bEnabled);
    }
    // The audio thread holds the profiler by reference, so it is joined before the profiler goes
    // out of scope.
    stop = true;
    audio.join();
}

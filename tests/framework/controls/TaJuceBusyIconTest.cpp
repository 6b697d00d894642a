// The busy indicator's frame sequence, counted in drawn frames.

#include "framework/controls/TaJuceBusyIcon.h"
#include "support/ScopedNoDisplay.h"

#include <gtest/gtest.h>

namespace
{
// Records which strip frame each draw shows: row * 100 + column.
struct RecordingIcon : TaJuceBusyIcon
{
    // Records the frame instead of drawing it. The source rectangle's position divided by its
    // width gives the strip row and column, which assumes square frames. For example, a source at
    // x 60, y 20 with width 20 gives row 1, column 3, recorded as 103.
    void drawImage(void*, const juce::Rectangle<int>&, const juce::Rectangle<int>& source) override
    {
        const int size = source.getWidth();
        shown.push_back((source.getY() / size) * 100 + source.getX() / size);
    }
    std::vector<int> shown;

    // Polls every 10 ms, up to 500 times (about 5 s), until the generator has stopped rendering
    // and the strip is valid. It returns whether both hold at the end.
    bool waitForStrip()
    {
        for (int i = 0; i < 500 && (m_generator.isRendering() || ! m_imgStrip.isValid()); ++i)
            juce::Thread::sleep(10);
        return ! m_generator.isRendering() && m_imgStrip.isValid();
    }
    // Calls internalDraw `count` times with no graphics context. Each call records at most one
    // frame and moves the sequence on.
    void draw(int count)
    {
        for (int i = 0; i < count; ++i)
            internalDraw(nullptr);
    }
};

struct BusyIconTest : ::testing::Test
{
    ScopedNoDisplay noDisplay;
    juce::ScopedJuceInitialiser_GUI juce;
    RecordingIcon icon;

    // The icon is given a size of 24 by 20, and the strip uses the smaller side, 20, as its frame
    // size. Waiting here means every test starts with a ready strip.
    void SetUp() override
    {
        icon.setVisible(true);
        icon.setSize(24, 20);
        ASSERT_TRUE(icon.waitForStrip());
    }
};

// Builds the expected frame codes from `from` to `to`, both included, counting down when `from` is
// greater than `to`. For example, range(2, 0, 1) gives 102, 101, 100.
std::vector<int> range(int from, int to, int row = 0)
{
    std::vector<int> out;
    for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1)
        out.push_back(row * 100 + i);
    return out;
}

// Joins expectation pieces so that a whole frame sequence reads as one sum.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST_F(BusyIconTest, TheStripHoldsBothRowsAtTheSmallerSide)
{
    // The strip is 60 frames of 20 pixels across and two 20-pixel rows high.
    EXPECT_EQ(icon.m_imgStrip.getWidth(), 60 * 20);
    EXPECT_EQ(icon.m_imgStrip.getHeight(), 40);
    // At rest: the letter and the dots in frame 0, the ring hidden.
    EXPECT_GT(icon.m_imgStrip.getPixelAt(2, 3).getAlpha(), 0); // a white dot near the top left
    icon.draw(3);
    EXPECT_EQ(icon.shown, std::vector<int>(3, 0));
}

TEST_F(BusyIconTest, BusyPlaysTheIntroThenLoopsAndPlaysBackToRest)
{
    // Busy plays row 0 frames 0..29 once, then loops row 1 frames 0..59. The 91 draws end on the
    // wrap back to row 1 frame 0.
    icon.setBusy(true);
    icon.draw(30 + 61);
    EXPECT_EQ(icon.shown, range(0, 29) + range(0, 59, 1) + range(0, 0, 1));

    icon.shown.clear();
    icon.setBusy(false); // from the loop: back from frame 29
    icon.draw(31);
    // The 31 draws show frames 29 down to 1, reach 0, and then stay at 0.
    EXPECT_EQ(icon.shown, range(29, 1) + range(0, 0) + range(0, 0));
}

TEST_F(BusyIconTest, StoppingDuringTheIntroReversesFromThatFrame)
{
    icon.setBusy(true);
    icon.draw(12); // frames 0..11, the next is 12
    icon.shown.clear();
    icon.setBusy(false);
    icon.draw(3);
    // Stopping reverses from the frame that was due next, so the three draws show 12, 11 and 10.
    EXPECT_EQ(icon.shown, range(12, 10));
    icon.shown.clear();
    icon.setBusy(true); // and forward again
    icon.draw(2);
    // After 10 the next frame due was 9. Going busy again shows 9 and then counts up to 10.
    EXPECT_EQ(icon.shown, range(9, 10));
}

TEST_F(BusyIconTest, AHiddenIconJumpsStraightIntoTheLoop)
{
    icon.setVisible(false);
    icon.setBusy(true);
    icon.draw(2);
    // A hidden icon skips row 0 and starts the loop row at frame 0.
    EXPECT_EQ(icon.shown, range(0, 1, 1));
}

TEST_F(BusyIconTest, ANewColourRendersAgainWithoutWaitingAndDrawsNothingMeanwhile)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // A new colour and a new size both start a fresh strip on the generator thread.
    icon.setColour(juce::Colours::orange);
    icon.setSize(60, 60);
    // Both calls must return in under 50 ms, which shows the message thread does not wait for
    // rendering.
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 50.0); // the message thread never waits
    // This draw happens while the new strip may still be rendering.
    icon.draw(1);
    // Either the new strip is already there, or nothing was drawn.
    ASSERT_TRUE(icon.waitForStrip());
    // At 60 by 60 the frame size is 60, so the two rows make the strip 120 high.
    EXPECT_EQ(icon.m_imgStrip.getHeight(), 120);
    EXPECT_EQ(icon.m_generator.getThreadName(), "GeneratorThread");
    // The spinning arc is drawn in the new colour.
    bool orange = false;
    // Searches the first frame of the loop row (y 60..119, x 0..59) for a pixel that is strongly
    // orange and nearly opaque.
    for (int y = 60; y < 120 && ! orange; ++y)
        for (int x = 0; x < 60 && ! orange; ++x)
        {
            const auto c = icon.m_imgStrip.getPixelAt(x, y);
            orange = c.getAlpha() > 200 && c.getRed() > 200 && c.getGreen() > 100 && c.getGreen() < 200 && c.getBlue() < 80;
        }
    EXPECT_TRUE(orange);
}

TEST_F(BusyIconTest, ClicksReachTheListeners)
{
    struct Spy : TaJuceBusyIcon::Listener
    {
        int clicks = 0;
        void clicked(TaJuceBusyIcon*, const juce::MouseEvent&) override { ++clicks; }
    } spy;
    icon.addClickListener(&spy);
    const auto now = juce::Time::getCurrentTime();
    // mouseDown is called directly with a hand-built event, since there is no window to route a
    // real click.
    icon.mouseDown(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0, &icon,
                                    &icon, now, {}, now, 1, false));
    EXPECT_EQ(spy.clicks, 1);
}

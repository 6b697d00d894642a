// The plug-in window in a real window under Xvfb: frames read back show the
// window's colours where its parts lie, and clicks through the X server
// reach its controls and the capture cover.

#include "product/CorvaneEditor.h"
#include "product/CorvanePalette.h"
#include "support/FrameGrabber.h"
#include "support/InProcessSession.h"
#include "support/TemporaryHome.h"
#include "support/XTestInput.h"
#include "support/XlibTestSetup.h"

#include <gtest/gtest.h>

using namespace CorvaneParam;

namespace
{
// The product's window with the frame hook the grabber reads frames from.
struct CorvaneTestEditor : CorvaneEditor, FrameHook
{
    // Only the render-thread hook differs from the product's editor; construction passes straight
    // through.
    explicit CorvaneTestEditor(CorvaneProcessor* processor) : CorvaneEditor(processor) {}
    // Render thread.
    void postRenderCallback() override { frameDrawn(); }
};

// Members are built in declaration order, so the X setup comes before JUCE's GUI initialiser, and
// the temporary home exists before the session creates its instance.
struct CorvaneEditorWindowTest : ::testing::Test
{
    XlibFirst xlib;
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    InProcessSession session;
    std::unique_ptr<CorvaneTestEditor> editor;
    std::unique_ptr<FrameGrabber> grabber;
    XTestInput input;

    void SetUp() override
    {
        // One instance with a 4800-sample mono buffer; the editor then reads processor 0, and a
        // mono instance gives it a single channel strip.
        session.addInstance(juce::AudioBuffer<float>(1, 4800));
        editor = std::make_unique<CorvaneTestEditor>(&session.getProcessor(0));
        // The grabber is made from the editor before it is initialised and shown, so frames drawn
        // from the first one on reach it.
        grabber = std::make_unique<FrameGrabber>(*editor);
        editor->init();
        editor->setTopLeftPosition(40, 40);
        editor->addToDesktop(0);
        editor->setVisible(true);
        // Three drawn frames before any test reads pixels; an ASSERT here ends the test before its
        // body runs.
        ASSERT_TRUE(grabber->waitFrames(3));
    }

    void TearDown() override
    {
        // The render thread stops before the window leaves the desktop and is destroyed, so
        // postRenderCallback cannot run on an editor being torn down.
        editor->m_oglComponent.stopRenderThread();
        editor->removeFromDesktop();
        editor.reset();
    }

    // Colours fade in over a few frames: reads frames until the pixel has
    // the colour, or gives the last one it saw.
    ::testing::AssertionResult pixelBecomes(juce::Point<int> p, juce::Colour expected)
    {
        // Kept across attempts so a failure reports the colour actually seen, not only that it
        // differed.
        juce::Colour last;
        // Sixty reads bound the wait for a fade; a pixel that matches on any read succeeds at
        // once.
        for (int attempt = 0; attempt < 60; ++attempt)
        {
            last = grabber->grab().at(p.x, p.y);
            if (coloursNear(last, expected))
                return ::testing::AssertionSuccess();
        }
        // Comparing the last colour again yields the failing result, with the point appended for
        // the message.
        return coloursNear(last, expected) << " at " << p.toString();
    }

    // A point of a button's body clear of its caption and rounded corners.
    juce::Point<int> bodyOf(juce::Component& c)
    {
        // Maps the button's own bounds into editor coordinates, which are the coordinates the
        // grabbed frames use.
        const auto r = editor->getLocalArea(&c, c.getLocalBounds());
        // Four pixels in from the left edge at the vertical centre is past the rounded corners and
        // short of a centred caption.
        return { r.getX() + 4, r.getCentreY() };
    }

    // All three channels get the same level, so grey(62) is the top bar's flat colour.
    static juce::Colour grey(int level) { return juce::Colour((juce::uint8) level, (juce::uint8) level, (juce::uint8) level); }
    // The main grid's top-to-bottom blend at pixel row y.
    static juce::Colour background(int y) { return grey(juce::roundToInt(41.0 - 36.0 * (y + 0.5) / 350.0)); }
};
} // namespace

TEST_F(CorvaneEditorWindowTest, TheFrameShowsTheWindowsColours)
{
    // The hard-coded points below assume this width and the single strip of a mono instance.
    ASSERT_EQ(editor->getBounds().getWidth(), 430);
    ASSERT_EQ(editor->m_strips.size(), 1);
    auto& bypass = editor->m_strips[0]->m_btnBypass;

    struct Case { juce::Point<int> at; juce::Colour colour; const char* what; };
    // Background cases use the blend at their own row: y = 50 gives 41 − 36 × 50.5 / 350 ≈ 35.8,
    // grey 36; y = 300 gives about 10.1, grey 10.
    const Case cases[] = {
        { { 5, 5 }, grey(62), "top bar margin" },
        { { 360, 16 }, grey(62), "top bar between logo and menu button" },
        { { 20, 50 }, background(50), "group row, upper" },
        { { 20, 100 }, background(100), "group row, lower" },
        { { 5, 300 }, background(300), "below the columns" },
        { bodyOf(editor->m_btnAlign), offCol, "Align" },
        { bodyOf(editor->m_btnTitle), offCol, "menu button" },
        { bodyOf(bypass), offCol, "channel bypass, off" },
    };
    // EXPECT rather than ASSERT, so one wrong colour still lets every other case report.
    for (const auto& c : cases)
        EXPECT_TRUE(pixelBecomes(c.at, c.colour)) << c.what;

    // Clicks need XTEST; without it the colour checks above still count and the rest is skipped.
    ASSERT_TRUE(input.isAvailable()) << "the X server has no XTEST";
    // The click goes through the X server to the button's screen centre, exercising the real event
    // path.
    input.click(bypass.getScreenBounds().getCentre());
    // The click is delivered asynchronously, so the parameter on the processor is polled until
    // bypass reads 1.
    EXPECT_TRUE(FrameGrabber::waitUntil([&] { return session.getProcessor(0).getParam(BypassL).value == 1.0f; }));
    // The pointer still rests on the button after the click, hence the hover variant of the on
    // colour.
    EXPECT_TRUE(pixelBecomes(bodyOf(bypass), onHoverCol)) << "channel bypass, on, under the mouse";
    // Moving to the top bar margin takes the hover away, so the plain on colour must follow.
    input.moveTo(editor->getScreenPosition().translated(5, 5));
    EXPECT_TRUE(pixelBecomes(bodyOf(bypass), onCol)) << "channel bypass, on";
}

TEST_F(CorvaneEditorWindowTest, AlignCoversTheWindowBelowTheTopBarUntilCancelled)
{
    ASSERT_TRUE(input.isAvailable()) << "the X server has no XTEST";
    auto& processor = session.getProcessor(0);
    const juce::Point<int> inGroupRow { 20, 50 };
    // The cover is (50, 50, 50) at alpha 100 over the background.
    const float alpha = 100.0f / 255.0f;
    // Worked: background(50) is 36, alpha is 100 / 255 ≈ 0.392, so 36 × 0.608 + 50 × 0.392 ≈ 41.5,
    // grey 41.
    const auto covered = grey(juce::roundToInt(background(50).getRed() * (1.0f - alpha) + 50.0f * alpha));
    // Waits for the uncovered colour first, so the covered check later sees the cover and not a
    // fade still in progress.
    EXPECT_TRUE(pixelBecomes(inGroupRow, background(50)));

    input.click(editor->m_btnAlign.getScreenBounds().getCentre());
    // The Align click both shows the cover and sets CalculateAlignment to 1.
    EXPECT_TRUE(FrameGrabber::waitUntil([&] { return editor->isCaptureCoverShown(); }));
    EXPECT_EQ(processor.getParam(CalculateAlignment).value, 1.0f);
    EXPECT_TRUE(pixelBecomes(inGroupRow, covered)) << "covered";
    EXPECT_TRUE(pixelBecomes({ 5, 5 }, grey(62))) << "the top bar stays clear";
    // Align stays above the cover and under the pointer, so it shows pressed and hovered.
    EXPECT_TRUE(pixelBecomes(bodyOf(editor->m_btnAlign), onHoverCol)) << "Align on the cover, pressed";

    // A click on a channel's bypass lands on the cover and changes nothing.
    input.click(editor->m_strips[0]->m_btnBypass.getScreenBounds().getCentre());
    // The value unchanged after the click is the whole check: the cover took the click, not the
    // strip's button.
    EXPECT_EQ(processor.getParam(BypassL).value, 0.0f);

    input.click(editor->m_btnCancel.getScreenBounds().getCentre());
    EXPECT_TRUE(FrameGrabber::waitUntil([&] { return ! editor->isCaptureCoverShown(); }));
    // Cancel hides the cover and clears CalculateAlignment back to 0.
    EXPECT_EQ(processor.getParam(CalculateAlignment).value, 0.0f);
    EXPECT_TRUE(pixelBecomes(inGroupRow, background(50))) << "uncovered";
    // The button shown on the cover while it was up is back in the main grid's cell 5, 2.
    EXPECT_EQ(editor->m_mainGrid.getCellComponent(5, 2), &editor->m_btnAlign);
}

TEST_F(CorvaneEditorWindowTest, TypingADelayStartsFromTheValueShown)
{
    ASSERT_TRUE(input.isAvailable()) << "the X server has no XTEST";
    auto& processor = session.getProcessor(0);
    // 480 samples as a normalised delay.
    processor.setParam(DelayAmountL, 480.0f / 240000.0f, true, false);
    // These flags are what the editor polls, so the strip redraws with the new value.
    processor.setUpdateControlGridOnAll(true);
    processor.setNeedToUpdateGuiOnAll();
    auto& delay = editor->m_strips[0]->m_dragDelay;
    // The shown text must reach "480" before typing, or the entry could start from an older value.
    ASSERT_TRUE(FrameGrabber::waitUntil([&] { return delay.getText() == "480"; }));

    auto& box = delay.m_modalTextEditor;
    const auto centre = delay.getScreenBounds().getCentre();
    // Two clicks at the same point make the double click that opens the modal text box.
    input.click(centre);
    input.click(centre);
    // Keys typed before the box is on the desktop and focused would go elsewhere.
    ASSERT_TRUE(FrameGrabber::waitUntil([&] { return box.isOnDesktop() && box.hasKeyboardFocus(false); }));
    EXPECT_EQ(box.getText(), "480");
    // Appending "0" turns "480" into "4800".
    input.type("0"); // after the caret at the end
    input.pressKey("Return");
    // Return ends the entry; the parameter is read only once the entry has finished.
    ASSERT_TRUE(FrameGrabber::waitUntil([&] { return ! box.isEntryRunning(); }));
    // Same scale as the 480 set above, so the typed text became 4800 samples.
    EXPECT_FLOAT_EQ(processor.getParam(DelayAmountL).value, 4800.0f / 240000.0f);
    // The typed entry must close its gesture, not leave the host thinking a drag is still under
    // way.
    EXPECT_FALSE(processor.getParam(DelayAmountL).gestureActive);
}

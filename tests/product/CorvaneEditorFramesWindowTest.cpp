// When the plug-in window draws: nothing while a host has it hidden, a whole
// current frame as soon as it shows again, (almost) nothing at rest, and
// every frame of a change until its motion ends. Frames are counted from the
// editor's post-render hook; nothing here asks for a frame unless it says so.

#include "product/CorvaneEditor.h"
#include "product/CorvanePalette.h"
#include "support/FrameGrabber.h"
#include "support/HostWindowHider.h"
#include "support/InProcessSession.h"
#include "support/TemporaryHome.h"
#include "support/XTestInput.h"
#include "support/XlibTestSetup.h"

#include <gtest/gtest.h>

using namespace CorvaneParam;

namespace
{
// A shown window draws within 100 ms; sanitizer builds run every frame a few
// times slower, so there the limit only catches a window that never wakes.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kShowLatencyLimitMs = 300.0;
#else
constexpr double kShowLatencyLimitMs = 100.0;
#endif

struct CorvaneFramesEditor : CorvaneEditor, FrameHook
{
    explicit CorvaneFramesEditor(CorvaneProcessor* processor) : CorvaneEditor(processor) {}
    // Render thread.
    void postRenderCallback() override { frameDrawn(); }
};

struct CorvaneEditorFramesWindowTest : ::testing::Test
{
    XlibFirst xlib;
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    InProcessSession session;
    std::unique_ptr<CorvaneFramesEditor> editor;
    std::unique_ptr<FrameGrabber> grabber;
    XTestInput input;
    HostWindowHider hider;

    void SetUp() override
    {
        session.addInstance(juce::AudioBuffer<float>(1, 4800));
        editor = std::make_unique<CorvaneFramesEditor>(&session.getProcessor(0));
        grabber = std::make_unique<FrameGrabber>(*editor);
        editor->init();
        editor->setTopLeftPosition(40, 40);
        editor->addToDesktop(0);
        editor->setVisible(true);
        ASSERT_TRUE(input.isAvailable()) << "the X server has no XTEST";
        ASSERT_TRUE(hider.isAvailable());
        // The pointer away from the window: no hover anywhere.
        input.moveTo({ 5, 5 });
        ASSERT_TRUE(grabber->waitFrames(3));
    }

    void TearDown() override
    {
        editor->m_oglComponent.stopRenderThread();
        editor->removeFromDesktop();
        editor.reset();
    }

    static void runFor(int ms) { FrameGrabber::waitUntil([] { return false; }, ms); }

    int framesDuring(int ms)
    {
        const int before = editor->m_nFrames;
        runFor(ms);
        return editor->m_nFrames - before;
    }

    // The frames drawn until none has come for a while (the motion ended),
    // or -1 when frames never stop.
    int framesUntilAtRest(int quietMs = 300, int timeoutMs = 5000)
    {
        const int before = editor->m_nFrames;
        int last = before;
        auto lastChange = juce::Time::getMillisecondCounter();
        const bool rested = FrameGrabber::waitUntil(
            [&] {
                const auto now = juce::Time::getMillisecondCounter();
                if (editor->m_nFrames != last)
                {
                    last = editor->m_nFrames;
                    lastChange = now;
                }
                return now - lastChange >= (juce::uint32) quietMs;
            },
            timeoutMs);
        return rested ? last - before : -1;
    }

    juce::Point<int> bodyOf(juce::Component& c)
    {
        const auto r = editor->getLocalArea(&c, c.getLocalBounds());
        return { r.getX() + 4, r.getCentreY() };
    }

    static juce::Colour grey(int level) { return juce::Colour((juce::uint8) level, (juce::uint8) level, (juce::uint8) level); }
    static juce::Colour background(int y) { return grey(juce::roundToInt(41.0 - 36.0 * (y + 0.5) / 350.0)); }

    // As a host sets a parameter: through the parameter object.
    void hostSets(int index, float value) { session.getProcessor(0).getParameters()[index]->setValue(value); }
};
} // namespace

TEST_F(CorvaneEditorFramesWindowTest, AHiddenWindowDrawsNothingAndAWholeCurrentFrameAtOnceWhenShown)
{
    ASSERT_GE(framesUntilAtRest(), 0);
    ASSERT_TRUE(hider.hide(*editor));
    runFor(100); // a frame on its way ends
    EXPECT_EQ(framesDuring(1000), 0) << "hidden";

    // What changes while hidden is drawn only once the window shows.
    hostSets(BypassL, 1.0f);
    EXPECT_EQ(framesDuring(300), 0) << "hidden, after a change";

    grabber->captureNextFrame();
    const int framesBefore = editor->m_nFrames;
    const auto shownAt = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE(hider.show(*editor));
    ASSERT_TRUE(FrameGrabber::waitUntil([&] { return editor->m_nFrames > framesBefore; }, 2000));
    const double latencyMs = juce::Time::getMillisecondCounterHiRes() - shownAt;
    EXPECT_LT(latencyMs, kShowLatencyLimitMs);
    ASSERT_TRUE(FrameGrabber::waitUntil([&] { return grabber->capturedFrame().has_value(); }, 2000));
    const auto first = *grabber->capturedFrame();
    RecordProperty("first frame after showing, ms", juce::roundToInt(latencyMs));

    EXPECT_TRUE(coloursNear(first.at(bodyOf(editor->m_strips[0]->m_btnBypass).x, bodyOf(editor->m_strips[0]->m_btnBypass).y),
                            onCol))
        << "the change made while hidden";
    EXPECT_TRUE(coloursNear(first.at(20, 50), background(50)));
    EXPECT_TRUE(first == grabber->grab()) << "the first frame is the whole window as it is";
}

TEST_F(CorvaneEditorFramesWindowTest, AWindowAtRestDrawsAlmostNothingAndEachChangeUntilItsMotionEnds)
{
    auto& bypass = editor->m_strips[0]->m_btnBypass;
    auto& align = editor->m_btnAlign;
    const auto pixel = [&](juce::Point<int> p) { return grabber->grab().at(p.x, p.y); };

    ASSERT_GE(framesUntilAtRest(), 0);
    EXPECT_LE(framesDuring(2000), 3) << "at rest";

    // A colour fade of 100 ms at the display's rate is several frames; one
    // frame alone would show a fade that jumps.
    struct Step
    {
        const char* what;
        int minFrames;
        std::function<void()> act;
        std::function<void()> check;
    };
    const Step steps[] = {
        { "a host-side change", 3,
          [&] { hostSets(BypassL, 1.0f); },
          [&] { EXPECT_TRUE(coloursNear(pixel(bodyOf(bypass)), onCol)); } },
        { "the mouse over Align", 3,
          [&] { input.moveTo(align.getScreenBounds().getCentre()); },
          [&] { EXPECT_TRUE(coloursNear(pixel(bodyOf(align)), offHoverCol)); } },
        { "a press of Align", 1,
          [&] { input.click(align.getScreenBounds().getCentre()); },
          [&] {
              EXPECT_TRUE(editor->isCaptureCoverShown());
              EXPECT_TRUE(coloursNear(pixel(bodyOf(align)), onHoverCol)) << "Align on the cover, pressed";
          } },
        { "a press of Cancel", 1,
          [&] {
              input.click(editor->m_btnCancel.getScreenBounds().getCentre());
              input.moveTo({ 5, 5 });
          },
          [&] {
              EXPECT_FALSE(editor->isCaptureCoverShown());
              EXPECT_TRUE(coloursNear(pixel({ 20, 50 }), background(50))) << "uncovered";
              EXPECT_TRUE(coloursNear(pixel(bodyOf(align)), offCol));
          } },
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.what);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const int framesBefore = editor->m_nFrames;
        step.act(); // input runs the message loop a little: count from here
        ASSERT_GE(framesUntilAtRest(), 0);
        const int frames = editor->m_nFrames - framesBefore;
        const double motionMs = juce::Time::getMillisecondCounterHiRes() - start;
        EXPECT_GE(frames, step.minFrames) << "in " << motionMs << " ms";
        RecordProperty(step.what, frames);
        step.check();
        ASSERT_GE(framesUntilAtRest(), 0);
        EXPECT_LE(framesDuring(1000), 2) << "at rest afterwards";
    }
}

// A project opened again hands the instance its saved state, group names
// included, and a rename makes every window read the names again: neither
// is a change on screen until the names differ, and a new name still shows.
TEST_F(CorvaneEditorFramesWindowTest, AWindowRestsAfterAStateRestoreAndARenameYetShowsANewGroupName)
{
    auto& processor = session.getProcessor(0);
    auto& selector = editor->m_selGroup;
    const auto selectorArea = editor->getLocalArea(&selector, selector.getLocalBounds());
    const auto selectorPixels = [&] {
        const auto frame = grabber->grab();
        std::vector<juce::Colour> pixels;
        for (int y = selectorArea.getY(); y < selectorArea.getBottom(); ++y)
            for (int x = selectorArea.getX(); x < selectorArea.getRight(); ++x)
                pixels.push_back(frame.at(x, y));
        return pixels;
    };
    ASSERT_GE(framesUntilAtRest(), 0);

    juce::MemoryBlock state;
    processor.getStateInformation(state);
    processor.setStateInformation(state.getData(), (int) state.getSize());
    ASSERT_TRUE(processor.getUpdateDropdown()) << "the stored group names were read";
    ASSERT_GE(framesUntilAtRest(), 0);
    EXPECT_LE(framesDuring(2000), 3) << "at rest after a state restore";

    const auto shownBefore = selectorPixels();
    // As leaving rename mode does after the name field changed the name.
    processor.setCurrentGroupName("Drums");
    processor.setUpdateDropdownOnAll(true);
    EXPECT_TRUE(FrameGrabber::waitUntil([&] { return selector.getCurrentDisplayText() == "Drums"; }, 1000))
        << selector.getCurrentDisplayText();
    ASSERT_GE(framesUntilAtRest(), 0);
    EXPECT_NE(selectorPixels(), shownBefore) << "the new name on screen";
    EXPECT_LE(framesDuring(2000), 3) << "at rest after a rename";
}

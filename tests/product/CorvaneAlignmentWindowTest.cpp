// The main road in real windows: three tracks' instances in one process, each
// with its plug-in window open under Xvfb, the transport running, Align
// clicked in one window through the X server. Every window follows the
// cycle, the whole group ends with the corrections, and the track without
// correlation is listed in every window's pop-up until it is closed in one.
// Cancel clicked during the capture leaves everything as it was.

#include "framework/controls/TaJuceControl.h"
#include "product/OverlayWindow.h"
#include "support/ChannelValues.h"
#include "support/InProcessSession.h"
#include "support/MultiMicRecording.h"
#include "support/SessionWindows.h"
#include "support/TemporaryHome.h"
#include "support/XTestInput.h"
#include "support/XlibTestSetup.h"

#include <gtest/gtest.h>

using namespace CorvaneParam;

namespace
{
constexpr int kTimerPeriod = 2400;   // 50 ms of audio at 48 kHz

// Overhead (the reference), snare bottom (300 samples later, inverted) and an
// unrelated percussion track.
MultiMicRecording threeTracks()
{
    const auto standard = MultiMicRecording::standardTracks();
    return MultiMicRecording({ standard[0], standard[1], standard[4] }, MultiMicRecording::Options());
}

struct CorvaneAlignmentWindowTest : ::testing::Test
{
    XlibFirst xlib;
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    InProcessSession session;
    const MultiMicRecording recording = threeTracks();
    std::unique_ptr<SessionWindows> windows;
    XTestInput mouse;

    void SetUp() override
    {
        ASSERT_TRUE(mouse.isAvailable());
        for (int t = 0; t < recording.getNumTracks(); ++t)
            session.addInstance(recording.getAudio(t));
        windows = std::make_unique<SessionWindows>(session);
        windows->openAll();
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(windows->waitUntilDrawn(i)) << "window " << i;
        // Every window has built its channel columns before anyone clicks.
        ASSERT_TRUE(FrameGrabber::waitUntil([this] {
            for (int i = 0; i < 3; ++i)
                if (windows->find(i, "Strip Bottom Grid") == nullptr)
                    return false;
            return true;
        }));
    }

    void TearDown() override { windows.reset(); }

    std::vector<ChannelValues> snapshot() const { return channelValues(session); }

    bool allCaptionsAre(const juce::String& caption) const
    {
        for (int i = 0; i < 3; ++i)
            if (windows->getCaption(i, "Align button") != caption)
                return false;
        return true;
    }

    bool allShowing(const juce::String& name, bool showing) const
    {
        for (int i = 0; i < 3; ++i)
            if (windows->isShowing(i, name) != showing)
                return false;
        return true;
    }

    bool alignIsReadOnly(int instance) const
    {
        auto* align = dynamic_cast<TaJuceControl*>(windows->find(instance, "Align button"));
        return align != nullptr && align->m_bReadOnly;
    }

    // Audio keeps flowing, the processors' timers held back: the editors'
    // ticks alone must bring the windows to the condition.
    bool showsWithoutTimers(const std::function<bool()>& done)
    {
        return windows->playUntil(done, 512, 10000, false);
    }

    juce::String shownPopUpText(int instance) const
    {
        auto* overlay = dynamic_cast<OverlayWindow*>(windows->find(instance, "Overlay Pop-up"));
        return overlay != nullptr ? overlay->getShownText() : juce::String();
    }
};
} // namespace

TEST_F(CorvaneAlignmentWindowTest, AlignClickedInOneWindowAlignsTheGroupAndEveryWindowFollows)
{
    // Pressed before the host plays: every window waits, under the capture cover.
    session.setPlaying(false);
    mouse.click(windows->getScreenCentre(1, "Align button"));
    ASSERT_TRUE(showsWithoutTimers([this] { return allCaptionsAre("Waiting..."); }))
        << windows->getCaption(1, "Align button").toStdString();
    EXPECT_TRUE(allShowing("Controls Fader", true));
    EXPECT_TRUE(allShowing("Cancel Button", true));
    EXPECT_EQ(session.getProcessor(1).getCapturedSamples(), 0);

    // The host plays: the clicked window counts the seconds captured.
    session.setPlaying(true);
    std::vector<juce::String> counted;
    while (session.isGroupCapturing(1))
    {
        windows->playSlice(kTimerPeriod);
        const int captured = session.getProcessor(1).getCapturedSamples();
        const auto seconds = juce::String((captured + 47999) / 48000);
        if (session.isGroupCapturing(1) && (counted.empty() || counted.back() != seconds))
        {
            ASSERT_TRUE(showsWithoutTimers([&] { return windows->getCaption(1, "Align button") == seconds; }))
                << captured << " samples, caption " << windows->getCaption(1, "Align button").toStdString();
            counted.push_back(seconds);
        }
        ASSERT_LE(session.getPosition(), 6 * 48000) << "the capture did not end";
    }
    EXPECT_EQ(counted, (std::vector<juce::String> { "1", "2", "3", "4", "5" }));

    // The coordinator starts the calculation at one of its next timer ticks
    // (one timer tick at a time, so none has applied the results yet); until
    // a tick applies them every window says so and Align cannot be pressed.
    ASSERT_TRUE(windows->playUntil([this] { return session.getCoordinator()->isCalculationPending(); }, kTimerPeriod));
    ASSERT_TRUE(showsWithoutTimers([this] { return allCaptionsAre("Calculating..."); }));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(alignIsReadOnly(i)) << "window " << i;
    EXPECT_TRUE(allShowing("Controls Fader", false));

    ASSERT_TRUE(windows->playUntil([this] { return allCaptionsAre("Align") && allShowing("Overlay Pop-up", true); },
                                   kTimerPeriod));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(alignIsReadOnly(i)) << "window " << i;
    EXPECT_TRUE(allShowing("Cancel Button", false));

    std::vector<ChannelValues> expected;
    for (int t = 0; t < recording.getNumTracks(); ++t)
    {
        const auto& track = recording.getTrack(t);
        expected.push_back({ recording.getExpectedCorrection(t), track.related && track.inverted });
    }
    ASSERT_EQ(expected, (std::vector<ChannelValues> { { 300, false }, { 0, true }, { 0, false } }));
    EXPECT_EQ(snapshot(), expected);

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(shownPopUpText(i).endsWith(":\nAudio 3\n")) << shownPopUpText(i).toStdString();

    // Closed in one window, it goes from all of them.
    mouse.click(windows->getScreenCentre(2, "Close Button"));
    EXPECT_TRUE(FrameGrabber::waitUntil([this] { return allShowing("Overlay Pop-up", false); }));
    EXPECT_EQ(snapshot(), expected);
}

TEST_F(CorvaneAlignmentWindowTest, CancelClickedDuringTheCaptureChangesNothing)
{
    // Values a user set by hand before.
    session.getProcessor(2).setParam(DelayAmountL, 123.0f / kMaxDelaySamples, true, false);
    session.getProcessor(2).setParam(PolarityL, 1.0f, true, false);
    const auto before = snapshot();

    mouse.click(windows->getScreenCentre(0, "Align button"));
    ASSERT_TRUE(windows->playUntil([this] { return session.getProcessor(0).getCapturedSamples() >= 2 * 48000; },
                                   kTimerPeriod));
    ASSERT_TRUE(FrameGrabber::waitUntil([this] { return allCaptionsAre("2"); }));

    // Cancel sits on the capture cover of every window; this one is another track's.
    mouse.click(windows->getScreenCentre(2, "Cancel Button"));
    ASSERT_TRUE(showsWithoutTimers([this] { return allCaptionsAre("Align") && allShowing("Controls Fader", false); }));
    EXPECT_FALSE(session.isGroupCapturing(0));

    // Nothing is calculated, however long the host plays on.
    for (int slice = 0; slice < 80; ++slice)
        windows->playSlice(kTimerPeriod);
    EXPECT_FALSE(session.getCoordinator()->isCalculationPending());
    EXPECT_TRUE(allCaptionsAre("Align"));
    EXPECT_TRUE(allShowing("Overlay Pop-up", false));
    EXPECT_TRUE(allShowing("Cancel Button", false));
    EXPECT_EQ(snapshot(), before);
}

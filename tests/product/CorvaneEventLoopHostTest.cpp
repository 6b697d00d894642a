// Who runs the plug-in's messages and timers while a VST3 host opens and
// closes its views: the host's run loop while a view is attached, the
// plug-in's own message thread before the first and after the last. The host
// here hands every view the same run loop, as Ardour does.

#include "support/ChannelValues.h"
#include "support/FrameGrabber.h"
#include "support/HostedCorvane.h"
#include "support/MultiMicRecording.h"
#include "support/ScreenGrabber.h"
#include "support/TemporaryHome.h"
#include "support/TestPlayHead.h"
#include "support/ThreadCpu.h"
#include "support/Vst3TestHost.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

using namespace HostedCorvane;

namespace
{
constexpr int kBlockSize = 512;
constexpr double kRate = 48000.0;

// The plug-in's own message thread: the first 15 characters of JUCE's name
// for it, as many as Linux keeps.
const juce::String kPluginMessageThread = "JUCE Plugin Mes";

void runHostLoop(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

std::unique_ptr<juce::AudioProcessorEditor> openWindow(juce::AudioPluginInstance& plugin, juce::Point<int> at)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin.createEditorIfNeeded());
    if (editor == nullptr)
        return editor;
    editor->setTopLeftPosition(at);
    editor->addToDesktop(0);
    editor->setVisible(true);
    return editor;
}

GrabbedFrame grab(juce::AudioProcessorEditor& editor)
{
    return ScreenGrabber::grab(editor.getScreenBounds());
}

bool isDrawn(juce::AudioProcessorEditor& editor)
{
    const auto frame = grab(editor);
    return frame.width > 4 && coloursNear(frame.at(4, 4), kTopBar);
}

// The same frame twice, 150 ms apart: what was on its way has been drawn.
GrabbedFrame settledFrame(juce::AudioProcessorEditor& editor)
{
    GrabbedFrame last;
    FrameGrabber::waitUntil([&] {
        auto frame = grab(editor);
        const bool same = frame == last;
        last = std::move(frame);
        runHostLoop(150);
        return same;
    }, 3000);
    return last;
}

std::unique_ptr<juce::AudioPluginInstance> monoInstance(Vst3TestHost& host, juce::AudioPlayHead* playHead)
{
    auto plugin = host.createInstance(kRate, kBlockSize);
    if (plugin == nullptr)
        return plugin;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add(juce::AudioChannelSet::mono());
    mono.outputBuses.add(juce::AudioChannelSet::mono());
    EXPECT_TRUE(plugin->setBusesLayout(mono));
    plugin->setPlayHead(playHead);
    plugin->prepareToPlay(kRate, kBlockSize);
    return plugin;
}

struct CorvaneEventLoopHostTest : ::testing::Test
{
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    Vst3TestHost host;
};
} // namespace

// A window at rest shows a value the host changed within a quarter of a
// second; sanitizer builds draw several times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kHostChangeShownMs = 500;
#else
constexpr int kHostChangeShownMs = 250;
#endif

// Two instances, both windows open. Closing the first must leave the second
// on the host's run loop: a value the host changes shows in its window, each
// time, as soon as in a window at rest.
TEST_F(CorvaneEventLoopHostTest, AfterOneWindowClosesTheOtherStillFollowsTheHost)
{
    std::unique_ptr<juce::AudioPluginInstance> plugins[2];
    std::unique_ptr<juce::AudioProcessorEditor> editors[2];
    for (int i = 0; i < 2; ++i)
    {
        plugins[i] = monoInstance(host, nullptr);
        ASSERT_NE(plugins[i], nullptr);
        editors[i] = openWindow(*plugins[i], { 20, 20 + 420 * i });
        ASSERT_NE(editors[i], nullptr);
    }
    for (auto& editor : editors)
        ASSERT_TRUE(FrameGrabber::waitUntil([&] { return isDrawn(*editor); }));

    editors[0].reset();
    runHostLoop(100);

    auto& delay = *plugins[1]->getParameters()[kDelayAmountL];
    auto& window = *editors[1];
    const auto atZero = settledFrame(window);
    ASSERT_GT(atZero.width, 0);

    // To another value and back: the frame changes, then shows zero as before.
    GrabbedFrame shown = atZero;
    for (const int samples : { 12345, 0 })
    {
        SCOPED_TRACE(samples);
        const auto previous = shown;
        delay.setValueNotifyingHost((float) samples / kMaxDelaySamples);
        const bool changed = FrameGrabber::waitUntil([&] {
            shown = grab(window);
            return shown.width > 0 && ! (shown == previous);
        }, kHostChangeShownMs);
        EXPECT_TRUE(changed) << "the window still shows the earlier value";
    }
    EXPECT_TRUE(settledFrame(window) == atZero) << "zero again should look as at first";

    editors[1].reset();
    runHostLoop(50);
}

// Five tracks of one recording, one instance each; Align is clicked in the
// first instance's window while another instance's window is open too. The
// other window closes during the capture, then the clicking one: the end of
// the capture, the calculation and its results then run on the plug-in's own
// message thread, with no window left. The group comes out as an undisturbed
// alignment leaves it, and a window opened afterwards shows the
// no-correlation pop-up (the percussion track is unrelated): the flag lives
// only in the processors, and the window is where the host's user sees it.
TEST_F(CorvaneEventLoopHostTest, AnAlignmentFinishesAfterEveryWindowClosedDuringItsCapture)
{
    XTestInput mouse;
    ASSERT_TRUE(mouse.isAvailable());
    const MultiMicRecording recording;
    const int numTracks = recording.getNumTracks();
    TestPlayHead playHead;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;
    for (int t = 0; t < numTracks; ++t)
    {
        plugins.push_back(monoInstance(host, &playHead));
        ASSERT_NE(plugins.back(), nullptr);
    }

    std::vector<ChannelValues> expected;
    for (int t = 0; t < numTracks; ++t)
    {
        const auto& track = recording.getTrack(t);
        expected.push_back({ recording.getExpectedCorrection(t), track.related && track.inverted });
    }
    const auto values = [&] {
        std::vector<ChannelValues> result;
        for (auto& plugin : plugins)
            result.push_back(valuesOf(*plugin));
        return result;
    };
    ASSERT_NE(values(), expected);

    auto clicking = openWindow(*plugins[0], { 20, 20 });
    auto other = openWindow(*plugins[2], { 20, 420 });
    ASSERT_NE(clicking, nullptr);
    ASSERT_NE(other, nullptr);
    for (auto* editor : { clicking.get(), other.get() })
        ASSERT_TRUE(FrameGrabber::waitUntil([&] { return isDrawn(*editor); }));
    // The top of the pop-up's light panel, centred in the window; before
    // the cycle the window is dark there.
    const auto beforeCycle = settledFrame(*clicking);
    ASSERT_GT(beforeCycle.width, 0);
    const juce::Point<int> panelTop { beforeCycle.width / 2, (beforeCycle.height - 200) / 2 + 5 };
    const auto lightAt = [&](const GrabbedFrame& frame) { return frame.at(panelTop.x, panelTop.y).getBrightness() > 0.7f; };
    EXPECT_FALSE(lightAt(beforeCycle));

    mouse.click(clicking->getScreenPosition() + kAlignCentre);
    runHostLoop(200);

    // The host plays the recording a little faster than real time and runs
    // its own message loop every fifth block.
    juce::AudioBuffer<float> block(1, kBlockSize);
    juce::MidiBuffer midi;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 20000.0;
    while (values() != expected && juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        for (int b = 0; b < 5; ++b)
        {
            for (int t = 0; t < numTracks; ++t)
            {
                block.clear();
                const auto& track = recording.getAudio(t);
                const auto available = juce::jmin<juce::int64>(kBlockSize, track.getNumSamples() - playHead.samplePosition);
                if (available > 0)
                    block.copyFrom(0, 0, track, 0, (int) playHead.samplePosition, (int) available);
                plugins[(size_t) t]->processBlock(block, midi);
            }
            playHead.samplePosition += kBlockSize;
        }
        runHostLoop(5);

        if (other != nullptr && playHead.samplePosition >= (juce::int64) kRate)
            other.reset();
        if (clicking != nullptr && playHead.samplePosition >= 2 * (juce::int64) kRate)
            clicking.reset();
    }
    EXPECT_EQ(clicking, nullptr) << "the cycle ended before the windows closed";
    EXPECT_EQ(values(), expected) << "after " << playHead.samplePosition << " samples";

    // Every instance of the group shows it: a track that correlated and the one that did not.
    for (const int t : { 1, numTracks - 1 })
    {
        SCOPED_TRACE(t);
        auto window = openWindow(*plugins[(size_t) t], { 20, 20 });
        ASSERT_NE(window, nullptr);
        GrabbedFrame frame;
        EXPECT_TRUE(FrameGrabber::waitUntil([&] {
            frame = grab(*window);
            // (The pop-up dims the rest of the window, the top bar too.)
            return frame.width == beforeCycle.width && lightAt(frame);
        })) << "no pop-up";
        window.reset();
        runHostLoop(50);
    }
    for (auto& plugin : plugins)
        plugin->releaseResources();
}

// With no window the plug-in's messages run on its own message thread, before
// the first window and after the last; it sleeps until something is due. All
// that is due here is the processor's 50 ms timer (JUCE's thread used to look
// for work every millisecond: 2-3 % of a core here).
TEST_F(CorvaneEventLoopHostTest, WithNoWindowThePluginsOwnMessageThreadSleeps)
{
    auto plugin = monoInstance(host, nullptr);
    ASSERT_NE(plugin, nullptr);

    const auto shareOverTwoSeconds = [&] {
        runHostLoop(300);
        const auto start = ThreadCpu::named(kPluginMessageThread);
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        runHostLoop(2000);
        const auto end = ThreadCpu::named(kPluginMessageThread);
        EXPECT_EQ(end.second, 1) << "one message thread of the plug-in's, named";
        return (double) (end.first - start.first) / ((juce::Time::getMillisecondCounterHiRes() - wallStart) * 1.0e6);
    };

    const auto beforeAnyWindow = shareOverTwoSeconds();
    {
        auto window = openWindow(*plugin, { 20, 20 });
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(FrameGrabber::waitUntil([&] { return isDrawn(*window); }));
        EXPECT_EQ(ThreadCpu::named(kPluginMessageThread).second, 0) << "the host's thread runs the messages while a window is open";
    }
    const auto afterTheWindowClosed = shareOverTwoSeconds();

    RecordProperty("before any window, percent of a core", juce::String(100.0 * beforeAnyWindow, 3).toStdString());
    RecordProperty("after the window closed, percent of a core", juce::String(100.0 * afterTheWindowClosed, 3).toStdString());
    // Measured 0.1-0.3 %; the limit leaves room for a loaded machine.
    EXPECT_LE(beforeAnyWindow, 0.01);
    EXPECT_LE(afterTheWindowClosed, 0.01);
}

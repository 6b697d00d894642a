// The plug-in's window, opened by a VST3 host under Xvfb.

#include "support/FrameGrabber.h"
#include "support/HostWindowHider.h"
#include "support/HostedCorvane.h"
#include "support/MultiMicRecording.h"
#include "support/ScopedDebugCapture.h"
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
// What a host learns of one parameter: every value the plug-in reports.
struct ParameterWatch : juce::AudioProcessorParameter::Listener
{
    explicit ParameterWatch(juce::AudioProcessorParameter& p) : parameter(p) { parameter.addListener(this); }
    ~ParameterWatch() override { parameter.removeListener(this); }

    void parameterValueChanged(int, float value) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        values.push_back(value);
    }
    void parameterGestureChanged(int, bool) override {}

    std::vector<float> seen()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return values;
    }

    juce::AudioProcessorParameter& parameter;
    std::mutex mutex;
    std::vector<float> values;
};

// JUCE's shared OpenGL render thread, as the kernel names it (15 characters).
const juce::String kRenderThread = "OpenGL Renderer";

bool isAllBlack(const GrabbedFrame& frame)
{
    for (size_t i = 0; i < frame.rgba.size(); i += 4)
        if (frame.rgba[i] != 0 || frame.rgba[i + 1] != 0 || frame.rgba[i + 2] != 0)
            return false;
    return true;
}
} // namespace

TEST(CorvaneEditorHost, TheHostOpensAndClosesThePluginWindow)
{
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    Vst3TestHost host;
    auto plugin = host.createInstance();
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->hasEditor());

    ScopedDebugCapture debug;
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        editor->addToDesktop(0);
        editor->setVisible(true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(400);
        EXPECT_EQ(editor->getWidth(), 430);
        EXPECT_EQ(editor->getHeight(), 350);
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    }
    EXPECT_EQ(debug.text().find("ERROR"), std::string::npos) << debug.text();
}

// Two tracks of one recording, each through its own instance; the window of
// the first is open, and Align is clicked in it through the X server. The
// host plays on and learns the result only as the parameter changes the
// plug-in reports.
TEST(CorvaneEditorHost, AlignClickedInTheHostedWindowEndsInDelayChangesTheHostSees)
{
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    XTestInput mouse;
    ASSERT_TRUE(mouse.isAvailable());
    Vst3TestHost host;

    const MultiMicRecording recording;
    const int overhead = 0, room = 3; // room hears the source 7000 samples later
    TestPlayHead playHead;
    std::unique_ptr<juce::AudioPluginInstance> plugins[2];
    const int tracks[2] = { overhead, room };
    for (auto& plugin : plugins)
    {
        plugin = host.createInstance();
        ASSERT_NE(plugin, nullptr);
        juce::AudioProcessor::BusesLayout mono;
        mono.inputBuses.add(juce::AudioChannelSet::mono());
        mono.outputBuses.add(juce::AudioChannelSet::mono());
        ASSERT_TRUE(plugin->setBusesLayout(mono));
        plugin->setPlayHead(&playHead);
        plugin->prepareToPlay(48000.0, 512);
    }
    ParameterWatch overheadDelay(*plugins[0]->getParameters()[kDelayAmountL]);

    std::unique_ptr<juce::AudioProcessorEditor> editor(plugins[0]->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    editor->setTopLeftPosition(20, 20);
    editor->addToDesktop(0);
    editor->setVisible(true);

    // It draws: the top bar's grey along the top edge.
    GrabbedFrame frame;
    EXPECT_TRUE(FrameGrabber::waitUntil([&] {
        frame = ScreenGrabber::grab(editor->getScreenBounds());
        return frame.width == 430 && coloursNear(frame.at(4, 4), kTopBar);
    })) << (frame.width > 0 ? frame.at(4, 4).toDisplayString(false) : juce::String("no frame")).toStdString();
    EXPECT_FALSE(isAllBlack(frame));

    mouse.click(editor->getScreenPosition() + kAlignCentre);

    // The host plays the passage, a little faster than real time.
    juce::AudioBuffer<float> block(1, 512);
    juce::MidiBuffer midi;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 20000.0;
    while (overheadDelay.seen().empty() && juce::Time::getMillisecondCounterHiRes() < deadline)
    {
        for (int b = 0; b < 5; ++b)
        {
            for (int i = 0; i < 2; ++i)
            {
                block.clear();
                const auto& track = recording.getAudio(tracks[i]);
                const auto available = juce::jmin<juce::int64>(512, track.getNumSamples() - playHead.samplePosition);
                if (available > 0)
                    block.copyFrom(0, 0, track, 0, (int) playHead.samplePosition, (int) available);
                plugins[i]->processBlock(block, midi);
            }
            playHead.samplePosition += 512;
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }

    ASSERT_FALSE(overheadDelay.seen().empty()) << "no delay change after " << playHead.samplePosition << " samples";
    EXPECT_GE(playHead.samplePosition, 5 * 48000) << "the capture ended early";
    EXPECT_EQ(std::nearbyint(overheadDelay.seen().back() * kMaxDelaySamples), 7000.0f);
    EXPECT_EQ(std::nearbyint(plugins[1]->getParameters()[kDelayAmountL]->getValue() * kMaxDelaySamples), 0.0f);
    EXPECT_EQ(plugins[0]->getParameters()[kPolarityL]->getValue(), 0.0f);

    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    for (auto& plugin : plugins)
        plugin->releaseResources();
}

// Hosts hide a closed plug-in window and keep its editor: the render thread
// then has nothing to do. Sanitizer builds run what is still on its way at the
// moment of hiding several times slower, so they are given more of both.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSettleAfterHidingMs = 1000;
constexpr double kHiddenRenderShareLimit = 0.05;
constexpr double kShowLatencyLimitMs = 300.0;
#else
constexpr int kSettleAfterHidingMs = 300;
constexpr double kHiddenRenderShareLimit = 0.01;
constexpr double kShowLatencyLimitMs = 100.0;
#endif

TEST(CorvaneEditorHost, TheRenderThreadIdlesWhileTheHostHidesTheWindow)
{
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    Vst3TestHost host;
    auto plugin = host.createInstance();
    ASSERT_NE(plugin, nullptr);
    HostWindowHider hider;
    ASSERT_TRUE(hider.isAvailable());
    XTestInput input;
    ASSERT_TRUE(input.isAvailable()) << "the X server has no XTEST";
    input.moveTo({ 600, 600 });

    std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
    ASSERT_NE(editor, nullptr);
    editor->setTopLeftPosition(40, 40);
    editor->addToDesktop(0);
    editor->setVisible(true);
    const auto drawn = [&] {
        const auto frame = ScreenGrabber::grab(editor->getScreenBounds());
        return frame.width > 4 && coloursNear(frame.at(4, 4), kTopBar);
    };
    ASSERT_TRUE(FrameGrabber::waitUntil(drawn));
    ASSERT_GT(ThreadCpu::named(kRenderThread).second, 0) << "no render thread";

    // While shown and something moves, the thread works.
    const auto shownBefore = ThreadCpu::named(kRenderThread).first;
    const auto screen = editor->getScreenBounds();
    for (int i = 0; i < 40; ++i)
        input.moveTo(screen.getPosition().translated(10 + (i * 37) % (screen.getWidth() - 20), 60 + (i * 53) % 200));
    const auto shownNs = ThreadCpu::named(kRenderThread).first - shownBefore;

    ASSERT_TRUE(hider.hide(*editor));
    FrameGrabber::waitUntil([] { return false; }, kSettleAfterHidingMs); // what was on its way ends
    const auto start = ThreadCpu::named(kRenderThread).first;
    const auto wallStart = juce::Time::getMillisecondCounterHiRes();
    FrameGrabber::waitUntil([] { return false; }, 3000);
    const double seconds = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
    const auto hiddenNs = ThreadCpu::named(kRenderThread).first - start;
    const double share = (double) hiddenNs / 1.0e9 / seconds;
    RecordProperty("render thread while shown and the mouse moves, ms", (int) (shownNs / 1000000));
    RecordProperty("render thread while hidden, percent of a core", juce::String(100.0 * share, 2).toStdString());
    EXPECT_LE(share, kHiddenRenderShareLimit) << hiddenNs << " ns in " << seconds << " s";

    ASSERT_TRUE(hider.show(*editor));
    EXPECT_TRUE(FrameGrabber::waitUntil(drawn, 2000))
        << "shown again";

    // A change made from the host while the window is hidden is on screen as
    // soon as the window shows again: the window system's exposure wakes the
    // window, which otherwise looks only now and then while hidden. The
    // pictures before and after the change are taken first, at rest.
    auto& polarity = *plugin->getParameters()[kPolarityL];
    const auto restingPicture = [&](float value) {
        polarity.setValueNotifyingHost(value);
        GrabbedFrame last, now;
        FrameGrabber::waitUntil([&] {
            now = ScreenGrabber::grab(screen);
            const bool same = now.width > 0 && now == last;
            last = now;
            return same && coloursNear(now.at(4, 4), kTopBar);
        }, 3000);
        FrameGrabber::waitUntil([] { return false; }, 300);
        return ScreenGrabber::grab(screen);
    };
    const auto inverted = restingPicture(1.0f);
    const auto normal = restingPicture(0.0f);
    ASSERT_FALSE(inverted == normal) << "the polarity button shows its state";
    ASSERT_TRUE(hider.hide(*editor));
    FrameGrabber::waitUntil([] { return false; }, 1000); // the window has looked and slowed down
    polarity.setValueNotifyingHost(1.0f);
    FrameGrabber::waitUntil([] { return false; }, 500);
    const auto shownAt = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE(hider.show(*editor));
    EXPECT_TRUE(FrameGrabber::waitUntil([&] { return ScreenGrabber::grab(screen) == inverted; }, 2000))
        << "the change made while hidden";
    const double latencyMs = juce::Time::getMillisecondCounterHiRes() - shownAt;
    RecordProperty("change made while hidden on screen after showing, ms", juce::roundToInt(latencyMs));
    EXPECT_LT(latencyMs, kShowLatencyLimitMs);
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
}

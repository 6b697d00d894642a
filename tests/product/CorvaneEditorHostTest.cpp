// The plug-in's window, opened by a VST3 host under Xvfb.

#include "support/FrameGrabber.h"
#include "support/MultiMicRecording.h"
#include "support/ScopedDebugCapture.h"
#include "support/ScreenGrabber.h"
#include "support/TemporaryHome.h"
#include "support/TestPlayHead.h"
#include "support/Vst3TestHost.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

namespace
{
// Host-side parameter indices (the product's own numbering).
constexpr int kDelayAmountL = 6, kPolarityL = 8;
constexpr float kMaxDelaySamples = 240000.0f;

// Where Align sits in a 430-pixel-wide window: the middle of the group row,
// in the second of the row's two 86-pixel control columns.
const juce::Point<int> kAlignCentre { 273, 74 };
const juce::Colour kTopBar { (juce::uint8) 62, (juce::uint8) 62, (juce::uint8) 62 };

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

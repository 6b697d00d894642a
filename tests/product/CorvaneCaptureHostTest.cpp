// A host prepares one track's instance again while the group captures for an
// alignment, as hosts do on a device reset or when a plug-in is switched off
// and on. Five tracks, one instance each, loaded from the built bundle; Align
// is clicked in the first instance's window through the X server and the
// transport plays the recording.

#include "support/ChannelValues.h"
#include "support/FrameGrabber.h"
#include "support/HostedCorvane.h"
#include "support/MultiMicRecording.h"
#include "support/ScreenGrabber.h"
#include "support/TemporaryHome.h"
#include "support/TestPlayHead.h"
#include "support/Vst3TestHost.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

using namespace HostedCorvane;

namespace
{
constexpr int kBlockSize = 512;
constexpr double kRate = 48000.0;

// What the plug-in writes to its application log when a preparation ends a cycle.
const juce::String kCycleEndedLine = "Alignment cancelled";

struct Reprepare
{
    int instance = -1;          // -1: no instance is prepared again
    double sampleRate = kRate;
};

struct Outcome
{
    std::vector<ChannelValues> values;   // one per track, after the cycle
    int cycleEndedLines = 0;             // log lines announcing the cycle's end
};

juce::File appLog()
{
    return juce::File("~/.config/TAVIK Audio/TaLog.log");
}

int countCycleEndedLines()
{
    juce::StringArray lines;
    lines.addLines(appLog().loadFileAsString());
    int n = 0;
    for (const auto& line : lines)
        n += line.contains(kCycleEndedLine) ? 1 : 0;
    return n;
}

struct CorvaneCaptureHostTest : ::testing::Test
{
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    XTestInput mouse;
    Vst3TestHost host;
    const MultiMicRecording recording;

    void SetUp() override { ASSERT_TRUE(mouse.isAvailable()); }

    // The tracks start at startValues; Align is clicked before the transport
    // starts, so the capture begins with the recording. With a re-preparation,
    // that instance is switched off and prepared again 2 s into the capture,
    // between two blocks, and then plays on at the new rate.
    Outcome run(Reprepare reprepare, const std::vector<ChannelValues>& startValues, bool expectChanges)
    {
        const int numTracks = recording.getNumTracks();
        const int linesBefore = countCycleEndedLines();
        TestPlayHead playHead;
        std::vector<std::unique_ptr<juce::AudioPluginInstance>> plugins;
        juce::AudioBuffer<float> block(1, kBlockSize);
        juce::MidiBuffer midi;

        auto playBlock = [&] {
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
        };

        for (int t = 0; t < numTracks; ++t)
        {
            plugins.push_back(host.createInstance(kRate, kBlockSize));
            auto& plugin = plugins.back();
            if (plugin == nullptr)
                return {};
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add(juce::AudioChannelSet::mono());
            mono.outputBuses.add(juce::AudioChannelSet::mono());
            EXPECT_TRUE(plugin->setBusesLayout(mono));
            plugin->setPlayHead(&playHead);
            plugin->prepareToPlay(kRate, kBlockSize);
            const auto& params = plugin->getParameters();
            params[kDelayAmountL]->setValueNotifyingHost((float) startValues[(size_t) t].delay / kMaxDelaySamples);
            params[kPolarityL]->setValueNotifyingHost(startValues[(size_t) t].inverted ? 1.0f : 0.0f);
        }
        // The host hands the start values over with the first block.
        playHead.playing = false;
        playBlock();
        playHead.samplePosition = 0;
        playHead.playing = true;
        for (int t = 0; t < numTracks; ++t)
            EXPECT_EQ(valuesOf(*plugins[(size_t) t]), startValues[(size_t) t]) << "track " << t;

        std::unique_ptr<juce::AudioProcessorEditor> editor(plugins[0]->createEditorIfNeeded());
        EXPECT_NE(editor, nullptr);
        if (editor == nullptr)
            return {};
        editor->setTopLeftPosition(20, 20);
        editor->addToDesktop(0);
        editor->setVisible(true);
        GrabbedFrame frame;
        EXPECT_TRUE(FrameGrabber::waitUntil([&] {
            frame = ScreenGrabber::grab(editor->getScreenBounds());
            return frame.width > 0 && coloursNear(frame.at(4, 4), kTopBar);
        })) << frame.width << " " << (frame.width > 0 ? frame.at(4, 4).toDisplayString(false) : juce::String("no frame")).toStdString();
        mouse.click(editor->getScreenPosition() + kAlignCentre);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);

        // Each block plays on every track; every fifth block the message
        // thread runs (the coordinator's timer, the calculation's end).
        const juce::int64 reprepareAt = 2 * (juce::int64) kRate;
        bool reprepared = false;
        auto watched = [&] { return valuesOf(*plugins[0]); };
        const auto before = watched();
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 20000.0;
        bool settled = false;
        while (! settled && juce::Time::getMillisecondCounterHiRes() < deadline)
        {
            for (int b = 0; b < 5; ++b)
            {
                if (reprepare.instance >= 0 && ! reprepared && playHead.samplePosition >= reprepareAt)
                {
                    auto& plugin = *plugins[(size_t) reprepare.instance];
                    plugin.releaseResources();
                    plugin.prepareToPlay(reprepare.sampleRate, kBlockSize);
                    reprepared = true;
                }
                playBlock();
            }
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);

            // Done when the results have arrived, or, when nothing is to
            // change, well after the capture would have been calculated.
            const bool pastCapture = playHead.samplePosition >= (juce::int64) recording.getNumSamples() + 2 * (juce::int64) kRate;
            settled = expectChanges ? ! (watched() == before) : pastCapture;
        }
        EXPECT_TRUE(settled) << "no result after " << playHead.samplePosition << " samples";
        // Time for a calculation that should not have started to show itself.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(expectChanges ? 200 : 2000);

        Outcome outcome;
        for (auto& plugin : plugins)
            outcome.values.push_back(valuesOf(*plugin));

        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        for (auto& plugin : plugins)
            plugin->releaseResources();
        plugins.clear();
        outcome.cycleEndedLines = countCycleEndedLines() - linesBefore;
        return outcome;
    }

    std::vector<ChannelValues> expectedCorrections() const
    {
        std::vector<ChannelValues> expected;
        for (int t = 0; t < recording.getNumTracks(); ++t)
        {
            const auto& track = recording.getTrack(t);
            expected.push_back({ recording.getExpectedCorrection(t), track.related && track.inverted });
        }
        return expected;
    }
};
} // namespace

// Prepared again at the same rate and block size, an instance keeps what it
// captured and goes on from there: the whole group comes out as without the
// re-preparation, whether the re-prepared track is the reference or not.
TEST_F(CorvaneCaptureHostTest, APreparationAtTheSameRateLeavesTheAlignmentAsWithoutIt)
{
    const std::vector<ChannelValues> zero((size_t) recording.getNumTracks());
    const auto undisturbed = run({}, zero, true);
    ASSERT_EQ(undisturbed.values, expectedCorrections());
    EXPECT_EQ(undisturbed.cycleEndedLines, 0);

    const struct
    {
        const char* what;
        int instance;
    } cases[] = { { "the reference track", 0 }, { "another track", 2 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto reprepared = run({ c.instance, kRate }, zero, true);
        EXPECT_EQ(reprepared.values, undisturbed.values);
        EXPECT_EQ(reprepared.cycleEndedLines, 0);
    }
}

// Prepared again at another sample rate, the captured audio no longer fits
// the group's: the cycle ends as Cancel ends it, every track keeps its delay
// and polarity, and the log says so once.
TEST_F(CorvaneCaptureHostTest, APreparationAtAnotherRateEndsTheCycleWithEveryValueUnchanged)
{
    std::vector<ChannelValues> start;
    for (int t = 0; t < recording.getNumTracks(); ++t)
        start.push_back({ 100 * (t + 1), t % 2 == 1 });

    const auto outcome = run({ 2, 44100.0 }, start, false);
    EXPECT_EQ(outcome.values, start);
    EXPECT_EQ(outcome.cycleEndedLines, 1);
}

// One alignment end to end, as a host runs it: several instances in one
// process hear the tracks of a multi-microphone recording, Align is pressed in
// one window, the group captures, the coordinator calculates on its thread and
// writes delay and polarity to every instance, and the outputs line up.

#include "product/CorvaneProcessor.h"
#include "product/CorvaneRegistry.h"
#include "product/dsp/FFTObjectPool.h"
#include "support/CapturingLogger.h"
#include "support/ChannelValues.h"
#include "support/InProcessSession.h"
#include "support/MultiMicRecording.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

using namespace CorvaneParam;

namespace
{
// The crossfade to a new tap takes about 10000 samples and the delay line
// still holds the previous pass for up to the largest correction after that.
constexpr int kSettled = 30000;

// The coordinator's list of tracks without correlation, as one line.
juce::String uncorrelatedNames(const InProcessSession& session)
{
    juce::StringArray names;
    for (const auto& n : session.getUncorrelatedTrackNames())
        names.add(n);
    return names.joinIntoString(", ");
}

// The lag within -maxLag..maxLag at which sum a[i] * b[i + lag] is largest.
int correlationPeakLag(const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start, int length,
                       int maxLag)
{
    const float* x = a.getReadPointer(0);
    const float* y = b.getReadPointer(0);
    int bestLag = 0;
    double best = -1.0e300;
    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        for (int i = start; i < start + length; ++i)
            sum += (double) x[i] * (double) y[i + lag];
        if (sum > best)
        {
            best = sum;
            bestLag = lag;
        }
    }
    return bestLag;
}

// The first sample from `from` on where out is not exactly sign x in, `delay`
// samples late; -1 when every sample matches.
int firstMismatch(const juce::AudioBuffer<float>& out, int channel, const juce::AudioBuffer<float>& in, int inChannel,
                  int delay, bool inverted, int from)
{
    const float sign = inverted ? -1.0f : 1.0f;
    const int n = juce::jmin(out.getNumSamples(), in.getNumSamples());
    for (int i = from; i < n; ++i)
        if (out.getSample(channel, i) != sign * in.getSample(inChannel, i - delay))
            return i;
    return -1;
}

// The standard tracks heard with other lags and another source, so a second
// alignment would set other values than the first.
MultiMicRecording otherRecording()
{
    auto tracks = MultiMicRecording::standardTracks();
    tracks[1].lag = 1000;
    tracks[2].lag = -300;
    tracks[3].lag = 4000;
    MultiMicRecording::Options options;
    options.seed = 3;
    return MultiMicRecording(tracks, options);
}

struct CorvaneAlignmentTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    InProcessSession session;

    // One mono instance per track.
    void addTracks(const MultiMicRecording& recording)
    {
        for (int t = 0; t < recording.getNumTracks(); ++t)
            session.addInstance(recording.getAudio(t));
    }

    void setTracks(const MultiMicRecording& recording, int firstInstance = 0)
    {
        for (int t = 0; t < recording.getNumTracks(); ++t)
            session.setTrack(firstInstance + t, recording.getAudio(t));
    }

    // What aligning `recording` on instances firstInstance.. must set.
    static std::vector<ChannelValues> expectedValues(const MultiMicRecording& recording)
    {
        std::vector<ChannelValues> values;
        for (int t = 0; t < recording.getNumTracks(); ++t)
            values.push_back({ recording.getExpectedCorrection(t),
                               recording.getTrack(t).related && recording.getTrack(t).inverted });
        return values;
    }

    bool isIdle(int instance)
    {
        auto& p = session.getProcessor(instance);
        return p.getParam(CalculateAlignment).value == 0.0f && ! p.getIsListening() && ! p.getCaptureComplete()
               && p.getListenState() == 0;
    }

    bool allIdle()
    {
        for (int i = 0; i < session.getNumInstances(); ++i)
            if (! isIdle(i))
                return false;
        return true;
    }

    // Plays the recording again from its start and checks that every output
    // is its input moved by the correction, and that the related outputs
    // correlate best with the reference's at lag 0.
    void expectOutputsLineUp(const MultiMicRecording& recording)
    {
        session.setPosition(0);
        session.startRecordingOutput();
        session.play(recording.getNumSamples());

        const auto reference = session.getRecordedOutput(0);
        for (int t = 0; t < recording.getNumTracks(); ++t)
        {
            const auto& track = recording.getTrack(t);
            const auto out = session.getRecordedOutput(t);
            EXPECT_EQ(firstMismatch(out, 0, recording.getAudio(t), 0, recording.getExpectedCorrection(t),
                                    track.related && track.inverted, kSettled),
                      -1)
                << track.name;

            if (t > 0 && track.related)
            {
                EXPECT_EQ(correlationPeakLag(reference, out, kSettled + 9000, 24000, 9000), 0) << track.name;
            }
        }
    }
};
}

//==============================================================================
TEST_F(CorvaneAlignmentTest, AlignsEveryTrackToTheLatestAndResetsTheUnrelatedOne)
{
    const MultiMicRecording recording;
    addTracks(recording);

    // Whatever the unrelated track had before is reset.
    session.getProcessor(4).setParam(DelayAmountL, 123.0f / kMaxDelaySamples, true, false);
    session.getProcessor(4).setParam(PolarityL, 1.0f, true, false);

    ASSERT_TRUE(session.align(0));

    EXPECT_EQ(channelValues(session), expectedValues(recording));
    EXPECT_EQ(uncorrelatedNames(session), "Audio 5");
    EXPECT_TRUE(session.getProcessor(2).getFoundUncorrelated()) << "every editor of the group shows the pop-up";
    EXPECT_TRUE(allIdle());

    expectOutputsLineUp(recording);
}

TEST_F(CorvaneAlignmentTest, NoiseFreeTracksLineUpSampleForSample)
{
    MultiMicRecording::Options options;
    options.noiseLevel = 0.0f;
    options.reverb = false;
    const MultiMicRecording recording(options);
    addTracks(recording);

    ASSERT_TRUE(session.align(0));
    EXPECT_EQ(channelValues(session), expectedValues(recording));

    expectOutputsLineUp(recording);

    // Every related output is now the same signal at its own level.
    const auto reference = session.getRecordedOutput(0);
    for (int t = 1; t < recording.getNumTracks(); ++t)
    {
        if (! recording.getTrack(t).related)
            continue;
        const auto out = session.getRecordedOutput(t);
        const float ratio = std::abs(recording.getAppliedGain(t) / recording.getAppliedGain(0));
        float worst = 0.0f;
        for (int i = kSettled; i < recording.getNumSamples(); ++i)
            worst = juce::jmax(worst, std::abs(out.getSample(0, i) - ratio * reference.getSample(0, i)));
        EXPECT_LT(worst, 1.0e-6f) << recording.getTrack(t).name;
    }
}

TEST_F(CorvaneAlignmentTest, StereoInstancesGetLeftAndRightCorrections)
{
    const MultiMicRecording recording;
    // overhead | snare-bottom, kick | percussion (unrelated), room mono.
    session.addInstance(recording.makeStereo(0, 1));
    session.addInstance(recording.makeStereo(2, 4));
    session.addInstance(recording.getAudio(3));

    // Align pressed in a member that is neither coordinator nor reference,
    // and pressed again after 2 seconds: the capture ends with what it has.
    session.pressAlign(1);
    session.play(2 * 48000);
    ASSERT_TRUE(session.isGroupCapturing(1));
    session.pressAlign(1);
    EXPECT_FALSE(session.isGroupCapturing(1));
    ASSERT_TRUE(session.waitForResults());
    EXPECT_GE(session.getProcessor(0).getCapturedSamples(), 2 * 48000);
    EXPECT_LT(session.getProcessor(0).getCapturedSamples(), 5 * 48000);

    const std::vector<ChannelValues> expected {
        { 7000, false }, { 6700, true },    // overhead, snare-bottom
        { 8200, false }, { 0, false },      // kick, percussion
        { 0, false },                       // room
    };
    EXPECT_EQ(channelValues(session), expected);
    EXPECT_EQ(uncorrelatedNames(session), "Audio 2[R]");

    session.setPosition(0);
    session.startRecordingOutput();
    session.play(recording.getNumSamples());
    const auto first = session.getRecordedOutput(0);
    const auto second = session.getRecordedOutput(1);
    EXPECT_EQ(firstMismatch(first, 0, recording.getAudio(0), 0, 7000, false, kSettled), -1);
    EXPECT_EQ(firstMismatch(first, 1, recording.getAudio(1), 0, 6700, true, kSettled), -1);
    EXPECT_EQ(firstMismatch(second, 0, recording.getAudio(2), 0, 8200, false, kSettled), -1);
    EXPECT_EQ(firstMismatch(second, 1, recording.getAudio(4), 0, 0, false, kSettled), -1);
}

TEST_F(CorvaneAlignmentTest, ASecondAlignSetsTheSameValues)
{
    const MultiMicRecording recording;
    addTracks(recording);

    ASSERT_TRUE(session.align(0));
    const auto first = channelValues(session);
    ASSERT_EQ(first, expectedValues(recording));

    // The capture takes the input before the correction, so the corrected
    // outputs change nothing.
    session.setPosition(0);
    ASSERT_TRUE(session.align(3));
    EXPECT_EQ(channelValues(session), first);
    EXPECT_EQ(uncorrelatedNames(session), "Audio 5");
    EXPECT_TRUE(allIdle());
}

TEST_F(CorvaneAlignmentTest, TwoGroupsAlignOneAtATime)
{
    const MultiMicRecording first;
    const auto second = otherRecording();

    addTracks(first);                                   // instances 0..4, group A
    session.addInstance(second.getAudio(0));            // instance 5 leads group B
    session.setGroup(5, 1);
    for (int t = 1; t < 4; ++t)
        session.addInstance(second.getAudio(t));        // 6..8 join the most recent group, B
    ASSERT_EQ(session.getProcessor(8).getGroupId(), 1);
    ASSERT_EQ(session.getProcessor(5).getReferenceCode(), 1);

    // Starting B while A captures cancels A.
    session.pressAlign(0);
    session.play(48000);
    session.pressAlign(6);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(isIdle(i)) << "instance " << i;
    EXPECT_TRUE(session.isGroupCapturing(5));

    ASSERT_TRUE(session.playUntilCaptureEnds(5, 6 * 48000));
    ASSERT_TRUE(session.waitForResults());

    auto values = channelValues(session);
    const std::vector<ChannelValues> untouched(5);
    EXPECT_EQ(std::vector<ChannelValues>(values.begin(), values.begin() + 5), untouched) << "group A was cancelled";
    std::vector<ChannelValues> expectedB;
    for (int t = 0; t < 4; ++t)
        expectedB.push_back({ second.getExpectedCorrection(t), second.getTrack(t).inverted });
    EXPECT_EQ(std::vector<ChannelValues>(values.begin() + 5, values.end()), expectedB);
    EXPECT_EQ(uncorrelatedNames(session), "");

    // Now A, from the top; B keeps what it has.
    session.setPosition(0);
    ASSERT_TRUE(session.align(2));
    values = channelValues(session);
    EXPECT_EQ(std::vector<ChannelValues>(values.begin(), values.begin() + 5), expectedValues(first));
    EXPECT_EQ(std::vector<ChannelValues>(values.begin() + 5, values.end()), expectedB);
    EXPECT_EQ(uncorrelatedNames(session), "Audio 5");
    EXPECT_TRUE(allIdle());
}

TEST_F(CorvaneAlignmentTest, CancelWhileCapturingChangesNothing)
{
    const MultiMicRecording recording;
    addTracks(recording);
    ASSERT_TRUE(session.align(0));
    const auto before = channelValues(session);

    // A second cycle on other audio, cancelled after 2 seconds.
    setTracks(otherRecording());
    session.setPosition(0);
    session.pressAlign(0);
    session.play(2 * 48000);
    session.pressCancel(3);
    EXPECT_TRUE(allIdle());

    session.play(4 * 48000);
    ASSERT_TRUE(session.waitForResults());
    EXPECT_FALSE(session.getCoordinator()->isCalculationPending());
    EXPECT_EQ(channelValues(session), before);
    EXPECT_TRUE(allIdle());
}

TEST_F(CorvaneAlignmentTest, CancelDuringTheCalculationDiscardsItsResults)
{
    const MultiMicRecording recording;
    addTracks(recording);
    ASSERT_TRUE(session.align(0));
    const auto before = channelValues(session);

    setTracks(otherRecording());
    session.setPosition(0);
    session.pressAlign(0);
    ASSERT_TRUE(session.playUntilCaptureEnds(0, 6 * 48000));

    // Every 32768-point transform object lent out: the calculation starts and
    // waits at its first correlation until the cancel has been made.
    const int order = FFTObjectPool::getOrderForLength(32768);
    std::vector<int> lent;
    for (int k = 0; k < FFTObjectPool::kObjectsPerOrder; ++k)
        lent.push_back(GetFreeRealFftObject_double(order));
    ASSERT_EQ(std::count(lent.begin(), lent.end(), -1), 0);

    session.runTimers();
    auto& coordinator = *session.getCoordinator();
    EXPECT_TRUE(coordinator.isCalculationPending());
    EXPECT_EQ(session.getProcessor(2).getListenState(), 1);

    session.pressCancel(2);
    for (int slot : lent)
        ReleaseRealFftObject_double(order, slot);

    // No timer tick until the thread is done, so it sees the group as it was
    // set up and could measure every channel: only the cancel stops it.
    const double start = juce::Time::getMillisecondCounterHiRes();
    while (coordinator.isCalculationRunning() && juce::Time::getMillisecondCounterHiRes() - start < 30000.0)
        juce::Thread::sleep(2);
    ASSERT_FALSE(coordinator.isCalculationRunning());

    ASSERT_TRUE(session.waitForResults());
    EXPECT_EQ(channelValues(session), before);
    EXPECT_EQ(uncorrelatedNames(session), "");
    EXPECT_TRUE(allIdle());

    // The discarded run leaves nothing behind: the next cycle measures the new audio.
    session.setPosition(0);
    ASSERT_TRUE(session.align(0));
    EXPECT_EQ(channelValues(session), expectedValues(otherRecording()));
}

TEST_F(CorvaneAlignmentTest, ACycleThatCapturedNothingChangesNothing)
{
    const MultiMicRecording recording;
    addTracks(recording);
    ASSERT_TRUE(session.align(0));
    const auto before = channelValues(session);
    ASSERT_EQ(uncorrelatedNames(session), "Audio 5");

    // Transport stopped: Align, a second of processing, Align again.
    session.setPlaying(false);
    session.setPosition(0);
    session.pressAlign(0);
    session.play(48000);
    EXPECT_EQ(session.getProcessor(0).getCapturedSamples(), 0);
    session.pressAlign(0);
    ASSERT_TRUE(session.waitForResults());

    EXPECT_EQ(channelValues(session), before);
    EXPECT_EQ(uncorrelatedNames(session), "");
    EXPECT_TRUE(allIdle());
}

TEST_F(CorvaneAlignmentTest, AnInstanceContributesOnlyWhatItCapturedThisCycle)
{
    const MultiMicRecording recording;
    addTracks(recording);
    ASSERT_TRUE(session.align(0));

    // The same take again, but the host no longer processes the snare track:
    // its buffer still holds the last cycle's audio, which must not count.
    session.setProcessed(1, false);
    session.setPosition(0);
    ASSERT_TRUE(session.align(0));

    auto expected = expectedValues(recording);
    expected[1] = { 0, false };
    EXPECT_EQ(channelValues(session), expected);
    EXPECT_EQ(uncorrelatedNames(session), "Audio 2, Audio 5");
}

TEST_F(CorvaneAlignmentTest, AlignPressedAfterAnEndedCaptureStartsAFreshCycle)
{
    const MultiMicRecording recording;
    addTracks(recording);

    // A capture ended by hand, then Align again before any timer tick.
    session.pressAlign(0);
    session.play(48000);
    session.pressAlign(0);
    session.setPosition(0);
    session.pressAlign(0);

    // The earlier completion does not make the new cycle look finished.
    session.runTimers();
    EXPECT_FALSE(session.getCoordinator()->isCalculationPending());
    for (int i = 0; i < session.getNumInstances(); ++i)
    {
        EXPECT_FALSE(session.getProcessor(i).getCaptureComplete()) << "instance " << i;
        EXPECT_TRUE(session.getProcessor(i).getIsListening()) << "instance " << i;
    }

    ASSERT_TRUE(session.playUntilCaptureEnds(0, 6 * 48000));
    EXPECT_EQ(session.getProcessor(0).getCapturedSamples(), 5 * 48000);
    ASSERT_TRUE(session.waitForResults());
    EXPECT_EQ(channelValues(session), expectedValues(recording));
}

TEST_F(CorvaneAlignmentTest, TheEndOfACaptureNeverWaitsForTheRegistryLock)
{
    const MultiMicRecording recording;
    addTracks(recording);

    session.pressAlign(0);
    session.processAudioOnly(5 * 48000);   // every buffer is now full
    ASSERT_TRUE(session.isGroupCapturing(0));

    // The next block ends the capture on the audio thread while the message
    // thread holds the registry lock.
    std::future<void> audio;
    {
        const juce::ScopedLock lock(CorvaneRegistry::get().instancesLock);
        audio = std::async(std::launch::async, [this] { session.processAudioOnly(session.getBlockSize()); });
        // A deadlock shows as a block that never returns; 20 s is no speed limit.
        EXPECT_TRUE(audio.wait_for(std::chrono::seconds(20)) == std::future_status::ready)
            << "the audio thread waited for the registry lock";
    }
    audio.wait();
    EXPECT_FALSE(session.isGroupCapturing(0));

    // The timer finishes what the audio thread could not.
    ASSERT_TRUE(session.waitForResults());
    EXPECT_EQ(channelValues(session), expectedValues(recording));
}

TEST_F(CorvaneAlignmentTest, RemovingTheCoordinatorDuringACalculationIsSafe)
{
    const MultiMicRecording recording;
    addTracks(recording);

    session.pressAlign(0);
    ASSERT_TRUE(session.playUntilCaptureEnds(0, 6 * 48000));
    session.runTimers();
    ASSERT_TRUE(session.getProcessor(0).isCalculationRunning());

    // The host deletes the coordinator's track mid-calculation.
    session.removeInstance(0);
    ASSERT_TRUE(session.waitForResults());
    EXPECT_EQ(channelValues(session), std::vector<ChannelValues>(4)) << "the interrupted cycle sets nothing";
    EXPECT_TRUE(allIdle());

    // The snare track is now coordinator and reference; its polarity is the norm.
    ASSERT_EQ(session.getProcessor(0).getReferenceCode(), 1);
    session.setPosition(0);
    ASSERT_TRUE(session.align(1));
    const std::vector<ChannelValues> expected {
        { 6700, false }, { 8200, true }, { 0, true }, { 0, false },
    };
    EXPECT_EQ(channelValues(session), expected);
}

TEST_F(CorvaneAlignmentTest, ReferencesAndGroupsThatDoNotExistMeasureNothing)
{
    const MultiMicRecording recording;
    addTracks(recording);

    // A reference code naming a second channel on a mono instance.
    session.getProcessor(0).setParam(GroupReference, 0.002f, true, false);
    ASSERT_TRUE(session.align(0));
    EXPECT_EQ(channelValues(session), std::vector<ChannelValues>(5));
    EXPECT_TRUE(allIdle());

    // A group number past the 16 groups (only a foreign state chunk makes one).
    session.getProcessor(0).setParam(GroupReference, 0.001f, true, false);
    session.getProcessor(4).setParam(MyGroupID, 0.02f, true, false);
    session.getProcessor(4).setParam(GroupReference, 0.001f, true, false);
    session.setPosition(0);
    session.pressAlign(4);
    ASSERT_TRUE(session.playUntilCaptureEnds(4, 6 * 48000));
    ASSERT_TRUE(session.waitForResults());
    EXPECT_EQ(channelValues(session), std::vector<ChannelValues>(5));

    // The real group still aligns.
    session.setPosition(0);
    ASSERT_TRUE(session.align(0));
    auto expected = expectedValues(recording);
    expected.pop_back();
    expected.push_back({ 0, false });
    EXPECT_EQ(channelValues(session), expected);
    EXPECT_EQ(uncorrelatedNames(session), "");
}

// A host prepares one instance again in the middle of a capture with another
// sample rate or another channel count (and then as before): its audio no
// longer fits the group's, so the cycle ends as Cancel ends it, once.
TEST_F(CorvaneAlignmentTest, APreparationWithAnotherRateOrChannelCountEndsTheCycleLikeCancel)
{
    const MultiMicRecording recording;
    addTracks(recording);
    ASSERT_TRUE(session.align(0));
    const auto before = channelValues(session);

    auto layoutOf = [](const juce::AudioChannelSet& set) {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(set);
        layout.outputBuses.add(set);
        return layout;
    };
    const struct
    {
        const char* what;
        double rate;
        juce::AudioChannelSet channels;
    } cases[] = { { "another rate", 44100.0, juce::AudioChannelSet::mono() },
                  { "another channel count", 48000.0, juce::AudioChannelSet::stereo() } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        setTracks(otherRecording());
        session.setPosition(0);
        session.pressAlign(0);
        session.play(2 * 48000);
        ASSERT_TRUE(session.isGroupCapturing(0));

        CapturingLogger log;
        auto& p = session.getProcessor(2);
        p.releaseResources();
        ASSERT_TRUE(p.setBusesLayout(layoutOf(c.channels)));
        p.prepareToPlay(c.rate, 512);
        EXPECT_TRUE(allIdle());
        p.releaseResources();
        ASSERT_TRUE(p.setBusesLayout(layoutOf(juce::AudioChannelSet::mono())));
        p.prepareToPlay(48000.0, 512);
        EXPECT_EQ(log.countLinesContaining({ "Alignment cancelled" }), 1);

        session.play(4 * 48000);
        ASSERT_TRUE(session.waitForResults());
        EXPECT_EQ(channelValues(session), before);
        EXPECT_TRUE(allIdle());
    }
}

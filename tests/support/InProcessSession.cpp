/*
 * Drives CorvaneProcessor instances as a host would. Each instance owns its processor, its track
 * and its recorded output. processBlocks walks the audio in blocks: it sets the shared play head,
 * feeds every processed instance its slice of the track, records the output, advances the position
 * and, when a timer period has passed, runs every timer. The alignment helpers write parameters as
 * the editor does, then play and poll the coordinator, which is the registry's first instance.
 */
#include "support/InProcessSession.h"

#include "product/CorvaneRegistry.h"

using namespace CorvaneParam;

juce::Optional<juce::AudioPlayHead::PositionInfo> InProcessSession::PlayHead::getPosition() const
{
    PositionInfo info;
    info.setIsPlaying(playing);
    info.setTimeInSamples(position);
    // At 48000 Hz, sample 24000 is reported as 0.5 s.
    info.setTimeInSeconds((double) position / sampleRate);
    return info;
}

//==============================================================================
InProcessSession::InProcessSession(double sampleRate, int blockSize)
    : m_dSampleRate(sampleRate),
      m_nBlockSize(juce::jmax(1, blockSize)),
      m_nTimerPeriodSamples(juce::jmax(1, (int) (sampleRate * 0.05)))
{
    // The timer period set above is 2400 samples at 48 kHz and never below 1; a block size below 1
    // is raised to 1.
    m_playHead.sampleRate = sampleRate;

    // A fresh host process starts its instances in the first group.
    auto& registry = CorvaneRegistry::get();
    // The group counter is reset only when no instance is registered, so a session created while
    // others are alive continues their numbering.
    const juce::ScopedLock lock(registry.instancesLock);
    if (registry.instances.isEmpty())
        registry.mostRecentGroupID = 0;
}

InProcessSession::~InProcessSession()
{
    // Hosts delete tracks one by one; the coordinator role passes on each time.
    while (! m_instances.empty())
        removeInstance(0);
}

int InProcessSession::addInstance(const juce::AudioBuffer<float>& track)
{
    jassert(track.getNumChannels() == 1 || track.getNumChannels() == 2);

    auto instance = std::make_unique<Instance>();
    instance->processor = std::make_unique<CorvaneProcessor>();
    instance->track = track;
    auto& p = *instance->processor;

    // The layout follows the track: one channel gives mono in and out, two give stereo.
    const auto set = track.getNumChannels() == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    const bool accepted = p.setBusesLayout(layout);
    jassert(accepted);
    juce::ignoreUnused(accepted);

    // Every instance shares this one play head, so all of them see the same transport.
    p.setPlayHead(&m_playHead);
    p.setRateAndBufferSizeDetails(m_dSampleRate, m_nBlockSize);
    p.prepareToPlay(m_dSampleRate, m_nBlockSize);

    m_instances.push_back(std::move(instance));
    // Indices are positions in the vector, so removing an instance shifts the indices of those
    // after it.
    return (int) m_instances.size() - 1;
}

void InProcessSession::removeInstance(int instance)
{
    // Out-of-range indices are ignored; resources are released before the processor is destroyed
    // along with its Instance.
    if (instance < 0 || instance >= getNumInstances())
        return;
    auto& p = *m_instances[(size_t) instance]->processor;
    p.releaseResources();
    m_instances.erase(m_instances.begin() + instance);
}

void InProcessSession::setTrack(int instance, const juce::AudioBuffer<float>& track)
{
    // The new track must have as many channels as the layout chosen when the instance was added.
    jassert(track.getNumChannels() == getProcessor(instance).getTotalNumInputChannels());
    m_instances[(size_t) instance]->track = track;
}

void InProcessSession::setProcessed(int instance, bool processed)
{
    m_instances[(size_t) instance]->processed = processed;
}

CorvaneProcessor* InProcessSession::getCoordinator() const
{
    auto& registry = CorvaneRegistry::get();
    const juce::ScopedLock lock(registry.instancesLock);
    // Read under the registry's lock; null when no instance is registered.
    return registry.instances.getFirst();
}

void InProcessSession::setPlaying(bool playing)
{
    m_playHead.playing = playing;
}

//==============================================================================
void InProcessSession::play(int numSamples)
{
    processBlocks(numSamples, true);
}

void InProcessSession::processAudioOnly(int numSamples)
{
    processBlocks(numSamples, false);
}

// Plays the audio thread (and, with timers, the message thread between blocks).
void InProcessSession::processBlocks(int numSamples, bool withTimers)
{
    for (int done = 0; done < numSamples;)
    {
        // The last block may be short: 1000 samples at block size 512 run as 512, then 488.
        const int n = juce::jmin(m_nBlockSize, numSamples - done);
        m_playHead.position = m_nPosition;

        for (auto& instance : m_instances)
        {
            if (! instance->processed)
                continue;

            const auto& track = instance->track;
            const int channels = track.getNumChannels();
            // Cleared after resizing, so a stopped or finished track feeds zeros.
            m_block.setSize(channels, n, false, false, true);
            m_block.clear();

            // A stopped transport plays silence; past its end a track is silent.
            if (m_playHead.playing && m_nPosition < track.getNumSamples())
            {
                // Near the end only the rest is copied: a 1000-sample track at position 768 with n
                // 512 copies 232 samples, and the remainder stays silent.
                const int available = (int) juce::jmin((juce::int64) n, (juce::int64) track.getNumSamples() - m_nPosition);
                for (int c = 0; c < channels; ++c)
                    m_block.copyFrom(c, 0, track, c, (int) m_nPosition, available);
            }

            instance->processor->processBlock(m_block, m_midi);

            // Only processed instances append, so the recordings of instances switched off for a
            // while are shorter than the others.
            if (m_bRecording)
            {
                auto& out = instance->output;
                out.resize((size_t) channels);
                for (int c = 0; c < channels; ++c)
                    out[(size_t) c].insert(out[(size_t) c].end(), m_block.getReadPointer(c), m_block.getReadPointer(c) + n);
            }
        }

        if (m_playHead.playing)
            m_nPosition += n;
        done += n;

        // The counter advances even while stopped, and the remainder carries over: with 512-sample
        // blocks and a 2400-sample period, the timers fire after the fifth block and 160 samples
        // are kept.
        m_nSamplesSinceTimer += n;
        if (withTimers && m_nSamplesSinceTimer >= m_nTimerPeriodSamples)
        {
            m_nSamplesSinceTimer -= m_nTimerPeriodSamples;
            runTimers();
        }
    }
}

// Plays the audio thread: one process call.
void InProcessSession::processInstance(int instance, juce::AudioBuffer<float>& block)
{
    // The play head gets the session position, but the position is not advanced.
    jassert(block.getNumSamples() <= m_nBlockSize);
    m_playHead.position = m_nPosition;
    getProcessor(instance).processBlock(block, m_midi);
}

void InProcessSession::runTimers()
{
    for (auto& instance : m_instances)
        instance->processor->timerCallback();
}

void InProcessSession::startRecordingOutput()
{
    m_bRecording = true;
    for (auto& instance : m_instances)
        instance->output.assign((size_t) instance->track.getNumChannels(), {});
}

juce::AudioBuffer<float> InProcessSession::getRecordedOutput(int instance) const
{
    const auto& out = m_instances[(size_t) instance]->output;
    const int length = out.empty() ? 0 : (int) out[0].size();
    juce::AudioBuffer<float> buffer((int) out.size(), length);
    for (size_t c = 0; c < out.size(); ++c)
        buffer.copyFrom((int) c, 0, out[c].data(), length);
    return buffer;
}

//==============================================================================
void InProcessSession::pressAlign(int instance)
{
    // The Align button toggles: 0 -> 1 starts a cycle, 1 -> 0 ends the capture.
    auto& p = getProcessor(instance);
    const bool capturing = p.getParam(CalculateAlignment).value != 0.0f;
    p.setParam(CalculateAlignment, capturing ? 0.0f : 1.0f, true, false);
}

void InProcessSession::pressCancel(int instance)
{
    getProcessor(instance).setParam(CancelAlignment, 1.0f, true, false);
}

void InProcessSession::setGroup(int instance, int group)
{
    // Groups are written as group/1000, so group 3 writes 0.003.
    getProcessor(instance).setParam(MyGroupID, (float) group / 1000.0f, true, false);
}

bool InProcessSession::isGroupCapturing(int instance)
{
    // Every instance in the same group counts, this one included.
    const int group = getProcessor(instance).getGroupId();
    for (auto& other : m_instances)
        if (other->processor->getGroupId() == group && other->processor->getParam(CalculateAlignment).value != 0.0f)
            return true;
    return false;
}

bool InProcessSession::playUntilCaptureEnds(int instance, int maxSamples)
{
    // Checks between timer-period steps, so the end is seen at most one period late; 288000
    // samples at 2400 is at most 120 steps.
    for (int played = 0; played < maxSamples; played += m_nTimerPeriodSamples)
    {
        if (! isGroupCapturing(instance))
            return true;
        play(m_nTimerPeriodSamples);
    }
    return ! isGroupCapturing(instance);
}

bool InProcessSession::waitForResults(double timeoutSeconds)
{
    auto settled = [this] {
        // With no coordinator there is nothing to wait for; a grouped instance that still reports
        // a complete capture means its results are not yet applied.
        auto* coordinator = getCoordinator();
        if (coordinator == nullptr)
            return true;
        if (coordinator->isCalculationPending() || coordinator->isCalculationRunning())
            return false;
        for (auto& instance : m_instances)
        {
            const int group = instance->processor->getGroupId();
            if (group >= 0 && group < CorvaneRegistry::kNumGroups && instance->processor->getCaptureComplete())
                return false;
        }
        return true;
    };

    const double start = juce::Time::getMillisecondCounterHiRes();
    for (;;)
    {
        runTimers();
        if (settled())
            return true;
        if (juce::Time::getMillisecondCounterHiRes() - start > timeoutSeconds * 1000.0)
            return false;
        // Sleeps only while a calculation runs; otherwise the loop goes straight back to the
        // timers.
        if (auto* coordinator = getCoordinator(); coordinator != nullptr && coordinator->isCalculationRunning())
            juce::Thread::sleep(2);
    }
}

bool InProcessSession::align(int instance)
{
    pressAlign(instance);
    // Six seconds of audio: 288000 samples at 48 kHz.
    if (! playUntilCaptureEnds(instance, 6 * (int) m_dSampleRate))
        return false;
    return waitForResults();
}

//==============================================================================
int InProcessSession::getDelaySamples(int instance, int channel) const
{
    // Channel 0 reads the left parameter, any other channel the right; the normalised value is
    // scaled by kMaxDelaySamples and rounded to the nearest sample.
    const float v = getProcessor(instance).getParam(channel == 0 ? DelayAmountL : DelayAmountR).value;
    return (int) std::nearbyint(v * kMaxDelaySamples);
}

bool InProcessSession::isInverted(int instance, int channel) const
{
    return getProcessor(instance).getParam(channel == 0 ? PolarityL : PolarityR).value != 0.0f;
}

juce::Array<juce::String> InProcessSession::getUncorrelatedTrackNames() const
{
    if (auto* coordinator = getCoordinator())
        return coordinator->getUncorrelatedTrackNames();
    return {};
}

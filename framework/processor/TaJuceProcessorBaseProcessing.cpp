// The processing wrapper around the product's processBlockInner, the offline
// hooks, the vendor-specific calls and the 50 ms processor timer.

#include "framework/processor/TaJuceProcessorBase.h"

void TaJuceProcessorBase::prepareToPlay(double sampleRate, int blockSize)
{
    // JUCE reports a layout only when it differs from the one the processor
    // was built with, so a host that keeps the default layout would never
    // set up the default preset: the first preparation stands in for it.
    if (! m_bLayoutsApplied)
        processorLayoutsChanged();

    m_nProcessingMode = 100;
    m_dryDelay.prepare(getNumChannels(), blockSize, getLatencySamples());
    prepareToPlayInner(sampleRate, blockSize);
    timerCallback();
}

// Audio thread.
void TaJuceProcessorBase::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    runBlock(buffer, midi, false);
}

// Audio thread.
void TaJuceProcessorBase::runBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed)
{
    const AudioThreadScope audioThread;
    const int n = buffer.getNumSamples();
    const double sampleRate = getSampleRate();
    m_nLastBlockSize = n;

    m_profiler.beginItem(TaJuceProfiler::itemProcessBlock, TaJuceProfiler::getBlockDurationMs(n, sampleRate));

    keepDryPathInStep();
    // At latency 0 the dry signal of a bypassed block is that block's own
    // input, so only bypassed blocks need keeping then; any latency needs
    // every block, since bypass may begin at the next one.
    if (bypassed || m_dryDelay.getDelaySamples() > 0)
        m_dryDelay.pushBuffer(buffer);
    else
        m_dryDelay.skipBlock();
    copyFirstChannelToSecondForMonoIn(buffer);

    // One play-head query serves the timeline and the play state.
    auto* head = getPlayHead();
    const auto position = head != nullptr ? head->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>();
    updateTimecodeFrom(position, &buffer);
    if (position.hasValue())
        m_bHostIsPlaying = position->getIsPlaying();

    const auto t0 = m_loadHistogram.getTicks();
    switch (m_nProcessingMode)
    {
        case 100:
            processBlockInner(buffer, midi);
            break;
        case 101:
        case 102:
        {
            m_nBlockLength = n;
            const double start = sampleRate > 0.0 ? (double) m_nSampleCounter.get() / sampleRate + m_dOfflineStartTime
                                                  : m_dOfflineStartTime;
            m_dBlockStartTime = start;
            m_dBlockEndTime = start + (sampleRate > 0.0 ? n / sampleRate : 0.0);
            m_nBlockStartSample = m_nSampleCounter.get();
            if (m_nProcessingMode == 101)
                processBlockOfflineAnalyzeInner(buffer, midi);
            else
                processBlockOfflineRenderInner(buffer, midi);
            break;
        }
        default:
            break;
    }
    m_loadHistogram.addBlock(t0, m_loadHistogram.getTicks(), n, sampleRate);

    m_nSampleCounter = m_nSampleCounter.get() + n;
    m_profiler.endItem(TaJuceProfiler::itemProcessBlock);
}

// Audio thread.
void TaJuceProcessorBase::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (isSuspended())
        return;

    // The product keeps running so its state is current when bypass ends;
    // the host hears the input delayed by the latency it was told.
    runBlock(buffer, midi, true);
    m_dryDelay.getDelayedBuffer(buffer);
    copyFirstChannelToSecondForMonoIn(buffer);
}

// Audio thread. Channel-count changes come with a new layout and reach here
// only when a host skips prepareToPlay; that rare case allocates.
void TaJuceProcessorBase::keepDryPathInStep()
{
    if (m_dryDelay.getNumChannels() != getNumChannels())
        m_dryDelay.setNumChannels(getNumChannels());
    if (m_dryDelay.getDelaySamples() != getLatencySamples())
        m_dryDelay.setLatency(getLatencySamples());
}

// Audio thread.
void TaJuceProcessorBase::copyFirstChannelToSecondForMonoIn(juce::AudioBuffer<float>& buffer)
{
    if (getTotalNumInputChannels() == 1 && getTotalNumOutputChannels() == 2 && buffer.getNumSamples() > 0
        && buffer.getNumChannels() >= 2)
        buffer.copyFrom(1, 0, buffer, 0, 0, buffer.getNumSamples());
}

// Audio thread (and the offline preparations).
void TaJuceProcessorBase::UpdateTimecode(juce::AudioBuffer<float>* buffer)
{
    auto* head = getPlayHead();
    updateTimecodeFrom(head != nullptr ? head->getPosition() : juce::Optional<juce::AudioPlayHead::PositionInfo>(), buffer);
}

// Audio thread (and the offline preparations).
void TaJuceProcessorBase::updateTimecodeFrom(const juce::Optional<juce::AudioPlayHead::PositionInfo>& position,
                                             const juce::AudioBuffer<float>* buffer)
{
    if (! position.hasValue() || ! position->getIsPlaying())
    {
        m_dBlockStartTime = 0.0;
        m_dBlockEndTime = 0.0;
        return;
    }

    m_dBlockStartTime = position->getTimeInSeconds().orFallback(0.0);
    m_nBlockStartSample = position->getTimeInSamples().orFallback(0);
    m_nBlockLength = buffer != nullptr ? buffer->getNumSamples() : 0;

    if (const auto frameRate = position->getFrameRate())
    {
        FrameRateEnum rate;
        if (getFrameRateForHostType(frameRate->getType(), rate) && rate != getTimecodeFramerate())
            setTimecodeFramerate(rate);
    }

    const double sampleRate = getSampleRate();
    m_dBlockEndTime = m_dBlockStartTime + (sampleRate > 0.0 ? m_nBlockLength / sampleRate : 0.0);
}

//==============================================================================
void TaJuceProcessorBase::prepareOfflineAnalyze()
{
    m_nProcessingMode = 101;
    m_nSampleCounter = 0;
    UpdateTimecode(nullptr);
    m_dOfflineStartTime = m_dBlockStartTime;
}

void TaJuceProcessorBase::prepareOfflineRender()
{
    m_nProcessingMode = 102;
    m_nSampleCounter = 0;
    UpdateTimecode(nullptr);
    m_dOfflineStartTime = m_dBlockStartTime;
}

// Audio thread.
void TaJuceProcessorBase::processBlockOfflineAnalyzeInner(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlockInner(buffer, midi);
}

// Audio thread.
void TaJuceProcessorBase::processBlockOfflineRenderInner(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlockInner(buffer, midi);
}

int TaJuceProcessorBase::vendorSpecificVST2(int index, int value, void* ptr, float opt)
{
    if (index != kVendorSpecificKey || value < 101 || value > 220)
        return 0;

    switch (value)
    {
        case 101: m_nProcessingMode = 101; prepareOfflineAnalyze(); return 0;
        case 102: m_nProcessingMode = 102; prepareOfflineRender(); return 0;
        case 103: m_nProcessingMode = 103; postOfflineAnalyze(); return 0;
        case 104: m_nProcessingMode = 104; postOfflineRender(); return 0;
        case 105:
            if (ptr != nullptr)
                *static_cast<juce::String*>(ptr) = "False";
            return 0;
        case 201:
            if (ptr != nullptr)
                vendorSpecificGetRenderedFilenameAdd(*static_cast<juce::String*>(ptr));
            return 0;
        case 202: return getParam(getPARAM_ShowBaseMenu()).value != 0.0f ? 1 : 0;
        case 203: setParam(getPARAM_ShowBaseMenu(), 1.0f, true, false); return 0;
        case 204:
            if (ptr != nullptr)
                vendorSpecificNewFileLoaded(*static_cast<juce::XmlElement*>(ptr));
            return 0;
        case 206: return getRouting(-1);
        case 211:
        {
            bool fullScreen = opt > 1.0f;
            performResize(static_cast<juce::Point<int>*>(ptr), &fullScreen);
            return 0;
        }
        case 212:
            if (auto* editor = getActiveEditor())
                return editor->getWidth();
            return 0;
        case 213:
            if (auto* editor = getActiveEditor())
                return editor->getHeight();
            return 0;
        case 214: return opt > 0.0f ? 1 : 0;
        case 216: m_bInStandalone = true; return 0;
        case 217: enterModalState(); return 0;
        case 218: exitModalState(); return 0;
        case 219:
        {
            if (ptr == nullptr)
                return 0;
            juce::StringArray tokens;
            tokens.addTokens(juce::String::fromUTF8(static_cast<const char*>(ptr)), ",", "\"");
            return handleCommandLineParameters(tokens) ? 1 : 0;
        }
        default: return 0;
    }
}

//==============================================================================
void TaJuceProcessorBase::timerCallback()
{
    m_profiler.beginItem(TaJuceProfiler::itemTimerCallback);

    int state = m_nFilterUpdateState.load();
    if (state != 0 && updateFilter())
        m_nFilterUpdateState.compare_exchange_strong(state, state - 1);

    timerCallbackInner();

    m_profiler.endItem(TaJuceProfiler::itemTimerCallback);
}

void TaJuceProcessorBase::setFilterNeedsUpdating()
{
    // 0 -> 1; 1 or 2 -> 2: a request made while one is pending adds one more.
    int state = m_nFilterUpdateState.load();
    while (! m_nFilterUpdateState.compare_exchange_weak(state, state == 0 ? 1 : 2))
    {
    }
}

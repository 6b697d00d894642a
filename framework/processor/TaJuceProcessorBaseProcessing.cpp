// The processing wrapper around the product's processBlockInner, and the
// 50 ms processor timer.

#include "framework/processor/TaJuceProcessorBase.h"

void TaJuceProcessorBase::prepareToPlay(double sampleRate, int blockSize)
{
    m_nProcessingMode = 100;
    prepareToPlayInner(sampleRate, blockSize);
    timerCallback();
}

// Audio thread.
void TaJuceProcessorBase::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const AudioThreadScope audioThread;
    const int n = buffer.getNumSamples();
    m_nLastBlockSize = n;

    if (getTotalNumInputChannels() == 1 && getTotalNumOutputChannels() == 2 && n > 0
        && buffer.getNumChannels() >= 2)
        buffer.copyFrom(1, 0, buffer, 0, 0, n);

    if (auto* head = getPlayHead())
        if (const auto position = head->getPosition())
            m_bHostIsPlaying = position->getIsPlaying();

    switch (m_nProcessingMode)
    {
        case 100: processBlockInner(buffer, midi); break;
        case 101: processBlockOfflineAnalyzeInner(buffer, midi); break;
        case 102: processBlockOfflineRenderInner(buffer, midi); break;
        default: break;
    }
}

// Audio thread.
void TaJuceProcessorBase::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (isSuspended())
        return;
    processBlock(buffer, midi);
}

void TaJuceProcessorBase::prepareOfflineAnalyze()
{
    m_nProcessingMode = 101;
}

void TaJuceProcessorBase::prepareOfflineRender()
{
    m_nProcessingMode = 102;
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

void TaJuceProcessorBase::timerCallback()
{
    int state = m_nFilterUpdateState.load();
    if (state != 0 && updateFilter())
        m_nFilterUpdateState.compare_exchange_strong(state, state - 1);
    timerCallbackInner();
}

void TaJuceProcessorBase::setFilterNeedsUpdating()
{
    // 0 -> 1; 1 or 2 -> 2: a request made while one is pending adds one more.
    int state = m_nFilterUpdateState.load();
    while (! m_nFilterUpdateState.compare_exchange_weak(state, state == 0 ? 1 : 2))
    {
    }
}

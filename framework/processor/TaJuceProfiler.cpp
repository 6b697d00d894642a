/*
 * Times the processor's and editor's sections as a fixed list of items, indexed by
 * TaJuceProfiler::EItem. beginItem and endItem bracket a section with readings from a replaceable
 * clock, and any index outside the list is ignored.
 */
#include "framework/processor/TaJuceProfiler.h"

TaJuceProfiler::TaJuceProfiler()
{
    // The order of these calls must match the EItem values, since items are looked up by position.
    addItem("Processor_processBlock (vs sampleRate)");
    addItem("Processor_timerCallback");
    addItem("Editor_render");
    addItem("Editor_updateGui");
    m_arrItems.getReference(itemEditorRender).m_bShowFrequency = true;
}

void TaJuceProfiler::addItem(const juce::String& name)
{
    TaJuceProfilerItem item;
    item.m_strName = name;
    m_arrItems.add(item);
}

void TaJuceProfiler::setEnabled(bool shouldBeEnabled)
{
    m_bEnabled = shouldBeEnabled;
    for (auto& item : m_arrItems)
        item.m_bEnabled = shouldBeEnabled;
}

// Runs on the audio thread or the render thread.
void TaJuceProfiler::beginItem(int index, double expectedMs)
{
    if (! juce::isPositiveAndBelow(index, m_arrItems.size()))
        return;
    auto& item = m_arrItems.getReference(index);
    if (item.m_bEnabled)
        item.begin(m_fnpClock(), expectedMs);
}

// Runs on the audio thread or the render thread.
void TaJuceProfiler::endItem(int index)
{
    if (! juce::isPositiveAndBelow(index, m_arrItems.size()))
        return;
    auto& item = m_arrItems.getReference(index);
    // A start time of 0 is treated as never begun; the clock is specified never to return 0.
    if (item.m_bEnabled && item.m_dStartTime != 0.0)
        item.end(m_fnpClock());
}

double TaJuceProfiler::getBlockDurationMs(int numSamples, double sampleRate)
{
    if (numSamples <= 0 || sampleRate <= 0.0)
        return 0.0;
    // Example: 512 samples at 48000 Hz give about 10.667 ms.
    return numSamples / sampleRate * 1000.0;
}

double TaJuceProfiler::getDefaultTime()
{
    return juce::Time::getMillisecondCounterHiRes();
}

#include "framework/processor/TaJuceProfilerItem.h"

// Runs on the audio thread or the render thread.
void TaJuceProfilerItem::begin(double nowMs, double expectedMs)
{
    if (! m_bEnabled)
        return;

    m_dStartTime = nowMs;
    m_dExpectedDuration = expectedMs;
}

// Runs on the audio thread or the render thread.
void TaJuceProfilerItem::end(double nowMs)
{
    if (! m_bEnabled || m_dStartTime == 0.0)
        return;

    // The new-value weight is formed in single precision, as the smoothing is stored.
    const float fNewWeight = 1.0f - m_fSmoothing;
    const double a = (double) m_fSmoothing;
    const double b = (double) fNewWeight;

    const double d = nowMs - m_dStartTime;
    m_dLastDuration = d;
    m_dAverageDuration = d * b + m_dAverageDuration * a;
    if (d > m_dMaximumDuration)
        m_dMaximumDuration = d;

    if (m_dExpectedDuration != 0.0)
    {
        const double r = d / m_dExpectedDuration;
        m_dAverageRatio = r * b + m_dAverageRatio * a;
        if (r > m_dMaximumRatio)
            m_dMaximumRatio = r;
        m_dExpectedDuration = 0.0;
    }

    m_dAverageInterval = (m_dStartTime - m_dPreviousStartTime) * b + m_dAverageInterval * a;
    m_dPreviousStartTime = m_dStartTime;
    m_dStartTime = 0.0;
}

// Runs on the OpenGL render thread (diagnostics overlay).
juce::String TaJuceProfilerItem::getDisplay() const
{
    juce::String text;

    if (m_dMaximumRatio == 0.0)
        text << m_strName << " " << juce::String(m_dAverageDuration, 2) << " (" << juce::String(m_dMaximumDuration, 2) << ")";
    else
        text << m_strName << " " << juce::String(m_dAverageRatio * 100.0, 2) << "% (" << juce::String(m_dMaximumRatio * 100.0, 2) << "%)";

    if (m_bShowFrequency && m_dAverageInterval != 0.0)
        text << ", freq = " << juce::String(1000.0 / m_dAverageInterval, 1) << "Hz";

    return text;
}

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

    // Each field is read once and written once: the overlay may read between
    // two steps, but never a half-written value.
    const double start = m_dStartTime;
    const double d = nowMs - start;
    m_dLastDuration = d;
    m_dAverageDuration = d * b + m_dAverageDuration * a;
    if (d > m_dMaximumDuration)
        m_dMaximumDuration = d;

    const double expected = m_dExpectedDuration;
    if (expected != 0.0)
    {
        const double r = d / expected;
        m_dAverageRatio = r * b + m_dAverageRatio * a;
        if (r > m_dMaximumRatio)
            m_dMaximumRatio = r;
        m_dExpectedDuration = 0.0;
    }

    m_dAverageInterval = (start - m_dPreviousStartTime) * b + m_dAverageInterval * a;
    m_dPreviousStartTime = start;
    m_dStartTime = 0.0;
}

// Runs on the OpenGL render thread (diagnostics overlay).
juce::String TaJuceProfilerItem::getDisplay() const
{
    juce::String text;

    const double maximumRatio = m_dMaximumRatio;
    if (maximumRatio == 0.0)
        text << m_strName << " " << juce::String(m_dAverageDuration.get(), 2) << " (" << juce::String(m_dMaximumDuration.get(), 2) << ")";
    else
        text << m_strName << " " << juce::String(m_dAverageRatio * 100.0, 2) << "% (" << juce::String(maximumRatio * 100.0, 2) << "%)";

    const double interval = m_dAverageInterval;
    if (m_bShowFrequency && interval != 0.0)
        text << ", freq = " << juce::String(1000.0 / interval, 1) << "Hz";

    return text;
}

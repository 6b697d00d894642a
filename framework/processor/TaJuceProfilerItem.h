#pragma once

#include <JuceHeader.h>

// One timed section of the profiler: the latest, smoothed and largest duration,
// the load against the time the section may take, and how often it runs.
// No lock guards it: one thread measures and the overlay reads, so a display
// line may mix two measurements, which is harmless for a diagnostic.
class TaJuceProfilerItem
{
public:
    TaJuceProfilerItem() = default;
    virtual ~TaJuceProfilerItem() = default;

    // Starts a measurement at nowMs; expectedMs is the time the section may
    // take (0 = report milliseconds only). Nothing while disabled.
    // Runs on the audio thread (item 0) or the render thread (item 2): no allocation.
    void begin(double nowMs, double expectedMs);

    // Ends the running measurement at nowMs and updates the averages.
    // Runs on the audio thread (item 0) or the render thread (item 2): no allocation.
    void end(double nowMs);

    // The overlay's line: milliseconds, or percentages once a ratio was seen,
    // with the call frequency when showFrequency is set.
    juce::String getDisplay() const;

    bool m_bEnabled = false;
    bool m_bShowFrequency = false;
    float m_fSmoothing = 0.99f;            // weight of the old value in every average
    juce::String m_strName;
    double m_dStartTime = 0.0;             // ms; 0 = no measurement running
    double m_dPreviousStartTime = 0.0;     // ms
    double m_dLastDuration = 0.0;          // ms
    double m_dAverageDuration = 0.0;       // ms
    double m_dAverageRatio = 0.0;          // duration / expected duration
    double m_dAverageInterval = 0.0;       // ms between two starts
    double m_dMaximumDuration = 0.0;       // ms, kept for the processor's life
    double m_dMaximumRatio = 0.0;
    double m_dExpectedDuration = 0.0;      // ms; 0 = no ratio for this measurement
};

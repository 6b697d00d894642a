#pragma once

#include <JuceHeader.h>

#include "framework/processor/TaJuceParam.h"

// One timed section of the profiler: the latest, smoothed and largest duration,
// the load against the time the section may take, and how often it runs.
// No lock guards it: one thread measures and the overlay reads, so every field
// is a relaxed atomic (no torn or undefined reads) and a display line may mix
// two measurements, which is harmless for a diagnostic.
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

    TaJuceRelaxed<bool> m_bEnabled { false };
    TaJuceRelaxed<bool> m_bShowFrequency { false };
    float m_fSmoothing = 0.99f;            // weight of the old value in every average
    juce::String m_strName;                // set when the item is added, then only read
    TaJuceRelaxed<double> m_dStartTime { 0.0 };          // ms; 0 = no measurement running
    TaJuceRelaxed<double> m_dPreviousStartTime { 0.0 };  // ms
    TaJuceRelaxed<double> m_dLastDuration { 0.0 };       // ms
    TaJuceRelaxed<double> m_dAverageDuration { 0.0 };    // ms
    TaJuceRelaxed<double> m_dAverageRatio { 0.0 };       // duration / expected duration
    TaJuceRelaxed<double> m_dAverageInterval { 0.0 };    // ms between two starts
    TaJuceRelaxed<double> m_dMaximumDuration { 0.0 };    // ms, kept for the processor's life
    TaJuceRelaxed<double> m_dMaximumRatio { 0.0 };
    TaJuceRelaxed<double> m_dExpectedDuration { 0.0 };   // ms; 0 = no ratio for this measurement
};

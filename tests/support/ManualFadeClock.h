#pragma once

#include "framework/controls/TaJuceColourFader.h"

#include <atomic>

// Replaces the clock of every colour fade (and flashing) for a test's
// lifetime: time moves only when the test advances it.
class ManualFadeClock
{
public:
    ManualFadeClock() { TaJuceColourFader::setClock(&now); s_nNowMs = 1000; }
    ~ManualFadeClock() { TaJuceColourFader::setClock(nullptr); }

    void advance(juce::int64 ms) { s_nNowMs += ms; }

private:
    static juce::int64 now() { return s_nNowMs.load(); }
    static inline std::atomic<juce::int64> s_nNowMs { 1000 };
};

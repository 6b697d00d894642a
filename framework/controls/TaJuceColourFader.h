#pragma once

#include <JuceHeader.h>

// A colour that cross-fades to a new target over a span of wall-clock time,
// so a fade runs at the same speed whatever the frame rate. The message thread
// sets targets while the render thread reads and advances the fade: every
// access holds a spin lock for a few instructions, never longer.
class TaJuceColourFader
{
public:
    // Milliseconds on a monotonic clock.
    using Clock = juce::int64 (*)();

    explicit TaJuceColourFader(const juce::Colour& colour = juce::Colours::white);
    TaJuceColourFader(const TaJuceColourFader& other);
    TaJuceColourFader& operator=(const TaJuceColourFader& other);

    // Fades from the colour shown now to colour over fadeMs; asking again for
    // the target of a running fade that ends within fadeMs changes nothing.
    void setColour(const juce::Colour& colour, int fadeMs);
    void setColour(const juce::Colour& colour, int fadeMs, juce::int64 nowMs);
    juce::Colour getColour();
    juce::Colour getColour(juce::int64 nowMs);
    juce::Colour getTarget() const;
    // Whether the colour shown still moves towards the target.
    bool isFading() const;
    bool isFading(juce::int64 nowMs) const;

    // Every fader's clock (tests count time instead of sleeping); null
    // restores juce::Time::currentTimeMillis.
    static void setClock(Clock clock);
    static juce::int64 now();

    // The default fade length of new faders, in milliseconds.
    static int globalFadeTimeMs;

    juce::Colour m_colTarget;
    juce::Colour m_colStart;
    int m_nFadeMs;
    juce::int64 m_nFadeStartMs = 0;

private:
    juce::Colour getColourLocked(juce::int64 nowMs);

    mutable juce::SpinLock m_lock;
};

#pragma once

#include <JuceHeader.h>

// Colour stops along one axis, answering the colour at any position in 0..1.
// The owner fills m_colourStops in ascending position order.
class TaJuceMultiGradientHelper
{
public:
    struct ColourStop
    {
        float position = 0.0f;
        juce::Colour colour;
    };

    TaJuceMultiGradientHelper() = default;
    virtual ~TaJuceMultiGradientHelper() = default;

    // White without stops; positions are clamped to 0..1.
    juce::Colour getColourAtPosition(float position) const;

    juce::Array<ColourStop> m_colourStops;
    bool m_bHorizontal = false;
};

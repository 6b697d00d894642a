#pragma once

#include "framework/controls/TaJuceButton.h"

// A rounded button whose caption wraps onto several lines, centred both ways.
class CorvaneMultilineButton : public TaJuceRoundedButton
{
public:
    CorvaneMultilineButton(const juce::String& name, int cornerRadius, int style)
        : TaJuceRoundedButton(name, cornerRadius, style)
    {
    }

    // Render thread.
    void drawButtonText(juce::Colour colour) override;
};

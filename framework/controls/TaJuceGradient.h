#pragma once

#include "framework/gui/TaOglChildComponent.h"

// Fills its bounds with a four-corner colour gradient (panel backgrounds),
// optionally with a one-pixel outline.
class TaJuceGradient : public virtual TaOglChildComponent
{
public:
    explicit TaJuceGradient(const juce::String& name);

    // The top corners take first, the bottom corners second.
    void setHorizontalColours(juce::Colour first, juce::Colour second);
    void setSolidColour(juce::Colour colour);

    juce::String getTypeName() const override { return "TaJuceGradient"; }
    // Render thread.
    void render(int elapsedMs) override;
    bool isPictureAnimating() const override { return false; }
    void paint(juce::Graphics& g) override;

    juce::Colour m_colTopLeft { juce::Colours::black }, m_colTopRight { juce::Colours::black };
    juce::Colour m_colBottomLeft { juce::Colours::black }, m_colBottomRight { juce::Colours::black };
    bool m_bShowOutline = false;
    juce::Colour m_colOutline { juce::Colours::transparentBlack };

private:
    // The corners are set on the message thread and read by frames.
    juce::SpinLock m_lock;
};

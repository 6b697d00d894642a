#pragma once

#include "framework/controls/TaJuceButton.h"

#include <atomic>

// A round radio-style toggle: a ring while off, a filled dot while on, tinted
// by a colour that fades to the hover colour while the mouse is over it.
class CorvaneHollowRoundButton : public TaJuceButton
{
public:
    CorvaneHollowRoundButton(const juce::String& name, juce::Colour normal, juce::Colour hover);

    // Render thread.
    void render(int elapsedMs) override;
    // Also while its colour fades, or before a frame has started the fade the hover asks for.
    bool isPictureAnimating() const override;
    void finishFades() override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    // Written by the mouse handlers, read by every frame.
    std::atomic<bool> m_bHover { false };
    TaJuceColourFader m_fader;
    juce::Colour m_colNormal;
    juce::Colour m_colHover;
    TaOglComponentTexture m_texDot;
    TaOglComponentTexture m_texRing;
};

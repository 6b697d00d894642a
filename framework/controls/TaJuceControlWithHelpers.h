#pragma once

#include "framework/controls/TaJuceColourFader.h"
#include "framework/controls/TaJuceControl.h"
#include "framework/gui/TaJuceOglFontUser.h"
#include "framework/gui/TaOglComponentTexture.h"

#include <vector>

// Base of every concrete control: on top of the value and mouse rules it
// gives a control four image slots shown through one main texture, a hover
// glow that fades in and out over frames, a one-pixel border whose colour
// fades, and text drawn with the canvas's bitmap fonts. It draws nothing on
// its own: derived controls call drawHoverGlow, drawBorder and drawString
// from their render pass in their own order.
class TaJuceControlWithHelpers : public TaJuceControl,
                                 public TaJuceOglFontUser
{
public:
    // Image slots: off (also the fallback for an empty slot), on, and the
    // two hover glows; eImageAll stands for all four in the setters.
    enum EImage
    {
        eImageOff = 0,
        eImageOn = 1,
        eImageOffHover = 2,
        eImageOnHover = 3,
        eImageAll = 4
    };

    explicit TaJuceControlWithHelpers(const juce::String& name);
    ~TaJuceControlWithHelpers() override;

    // The top half of the strip goes to slot a, the bottom half to slot b.
    void setImagesFromTwoImageStrip(const juce::Image* strip, EImage a, EImage b);
    // Render thread: binds t with this control's canvas.
    void glBindTexture(TaOglComponentTexture& t);
    void paintTexture(juce::Graphics& g, juce::Image& image, juce::Rectangle<int> dest, juce::Rectangle<int> src, bool);

    virtual void setImage(const juce::Image* image, EImage state);
    virtual void setTextBackgroundColour(const juce::Colour& colour) { m_colTextBackground = colour; }
    // Render thread, once per frame: moves the glow one step and draws it.
    virtual void drawHoverGlow(bool first);
    virtual void paintHoverGlow(bool, juce::Graphics&) {}
    virtual void setCurrentImage(EImage state);
    virtual void setCurrentGlowImage(EImage state);
    // Render thread: text in the given colour (the text colour when null),
    // faded with the control, highlighted when highlighting is on.
    virtual void drawString(const juce::String& text, juce::Colour* colour);
    virtual void paintString(juce::Graphics& g, const juce::String& text, juce::Colour* colour);
    // Render thread: the one-pixel border in the border fader's colour.
    void drawBorder();
    // The rectangle drawString places its text in.
    juce::Rectangle<int> getTextRect() const;

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    // A glow on its way up or down, or a border colour fading.
    bool isPictureAnimating() const override;
    void finishFades() override;

    bool m_bShowBorder = false;
    float m_fSavedGlowRiseStep = 0.1f, m_fSavedGlowFallStep = 0.1f;
    bool m_bGlowPulse = false;
    bool m_bTextPulse = false;
    bool m_bNoHoverEffects = false;
    std::atomic<bool> m_bGlowRising { false };
    float m_fGlowLevel = 0.0f; // render thread
    // The glow level the last frame drew, for the message thread; below 0
    // while no frame has drawn a glow for this control.
    std::atomic<float> m_fGlowLevelDrawn { -1.0f };
    juce::Rectangle<int> m_rectGlow;
    float m_fGlowFallStep = 0.1f, m_fGlowRiseStep = 0.1f;
    float m_fGlowStep = 0.1f;
    juce::Colour m_colTextBackground { juce::Colours::transparentBlack };
    TaOglComponentTexture m_texMain;
    juce::Image m_images[4];
    TaOglComponentTexture m_texGlow1, m_texGlow2;
    TaJuceColourFader m_faderBorder;
    juce::Colour m_colBorder { (juce::uint8) 128, (juce::uint8) 128, (juce::uint8) 128 };
    juce::Colour m_colBorderHover { juce::Colours::white };
    bool m_bTextInset = false;
    juce::Point<int> m_ptTextOffset { 0, 1 };
    std::vector<TaJuceControlWithHelpers*> m_linkedControls;

protected:
    // Sets the caption fade of a linked button (buttons override it).
    virtual void setTextFade(bool fade) { juce::ignoreUnused(fade); }
};

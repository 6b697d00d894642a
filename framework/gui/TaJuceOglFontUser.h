#pragma once

#include "framework/gui/TaJuceOglFont.h"

#include <atomic>

// Gives a drawn object its text state (colour, font, alignment, highlighting)
// and draws through one of the canvas's fonts under the object's text lock;
// the owner holds that lock on the message thread while it changes its text,
// so a frame never draws half-changed text.
class TaJuceOglFontUser : public virtual TaOglComponentUser
{
public:
    TaJuceOglFontUser() = default;
    ~TaJuceOglFontUser() override = default;

    // Called when the owner has chosen a font in m_pFont.
    virtual void fontChanged() {}

    // Without a chosen font, takes the canvas's 14-pixel font. Takes the text
    // lock: frames call it while the message thread may choose another font.
    void ensureFontSet();

    // Render thread.
    void glDrawString(const juce::Rectangle<int>& r, juce::String text, const juce::Colour& colour,
                      TaJuceOglFont::EAlignment align, juce::String measureText);
    // Render thread.
    void glDrawMultiLineString(const juce::Rectangle<int>& r, juce::String text, const juce::Colour& colour,
                               TaJuceOglFont::EAlignment align, TaJuceOglFont::EVerticalAlignment valign);
    // Render thread.
    void glDrawHighlightedString(const juce::Rectangle<int>& r, juce::String text, TaJuceOglFont::EAlignment align,
                                 juce::String measureText, const Highlighting& h);
    // Render thread: in the given colour, or m_colText when colour is null.
    void drawStringInRect(juce::String text, const juce::Rectangle<int>& r, juce::Colour* colour);
    // Render thread.
    void drawHightlightedStringInRect(juce::String text, const juce::Rectangle<int>& r, const Highlighting& h);

    // Stores the format; does not switch highlighting on.
    void setHighlightingFormat(const juce::String& markers, juce::Colour normal, juce::Colour highlight);
    // With highlighting on: the text without its marker characters, and the
    // mask of m_highlighting set for every character that followed a '#'.
    juce::String parseFormattedText(const juce::String& text);

    juce::Colour m_colText { juce::Colours::white };
    // Set by frames, read by the message thread (sizes of typing boxes and lists).
    std::atomic<TaJuceOglFont*> m_pFontInUse { nullptr };
    TaJuceOglFont* m_pFont = nullptr;
    juce::CriticalSection m_csText;
    bool m_bHighlighting = false;
    Highlighting m_highlighting;
    TaJuceOglFont::EAlignment m_eAlignment = TaJuceOglFont::eAlignCentre;
    juce::String m_strMeasureText;

    // The font frames draw with, else the one chosen (read under the text
    // lock, which the message thread holds while it chooses one).
    TaJuceOglFont* currentFont() const
    {
        if (auto* inUse = m_pFontInUse.load())
            return inUse;
        const juce::ScopedLock sl(m_csText);
        return m_pFont;
    }

private:
    TaJuceOglFont* fontForDrawing() const { return currentFont(); }
};

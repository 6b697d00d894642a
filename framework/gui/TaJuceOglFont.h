#pragma once

#include "framework/gui/Highlighting.h"
#include "framework/gui/TaJuceOglFontData.h"
#include "framework/gui/TaOglComponentTexture.h"

// One bitmap font: the font record (glyph cells and widths) and its atlas
// texture. Text is one textured quad per character, tinted by the current
// colour, measured by summing widths: no kerning, no scaling, no fallback.
class TaJuceOglFont : public TaOglComponentUser
{
public:
    enum EAlignment
    {
        eAlignLeft = 0,
        eAlignRight = 1,
        eAlignCentre = 2
    };

    enum EVerticalAlignment
    {
        eVAlignTop = 0,
        eVAlignCentre = 1,
        eVAlignBottom = 2
    };

    TaJuceOglFont();
    ~TaJuceOglFont() override = default;

    // Loads the atlas from the embedded resources; an absent one leaves the
    // font without image (it then draws nothing).
    void setAtlasFromResource(const char* resourceName);

    int getLineHeight() const { return m_pFontData != nullptr ? m_pFontData->lineHeight : 0; }
    // The cell of a character code; the null cell outside the font's range.
    const TaJuceOglFontRect& getGlyphRect(juce::juce_wchar code) const;

    // Sum of the characters' widths; 0 without a record.
    int getStringWidth(juce::String text) const;

    // Render thread: one line in the current colour, vertically centred in r.
    void glDrawString(const juce::Rectangle<int>& r, const juce::String& text, EAlignment align,
                      const juce::String& measureText);
    // Render thread: a word-wrapped block.
    void glDrawMultilineString(const juce::Rectangle<int>& r, const juce::String& text, const juce::Colour& colour,
                               EAlignment align, EVerticalAlignment valign);
    // Render thread: as glDrawString, each character in its mask's colour.
    void glDrawHighlightedString(const juce::Rectangle<int>& r, const juce::String& text, EAlignment align,
                                 const juce::String& measureText, const Highlighting& h);

    // The text itself when it fits maxWidth, else its longest prefix that fits
    // with "..." appended; empty when "..." alone does not fit.
    juce::String getTruncuatedStringToFitWidth(const juce::String& text, int maxWidth) const;

    // The lines glDrawMultilineString draws: split at spaces and newlines,
    // filled greedily up to maxWidth; a word wider than that stands alone.
    juce::StringArray getWrappedLines(const juce::String& text, int maxWidth) const;

    const TaJuceOglFontData* m_pFontData = nullptr;
    TaOglComponentTexture m_texture;

private:
    void drawGlyphs(const juce::Rectangle<int>& r, const juce::String& text, EAlignment align,
                    const juce::String& measureText, const Highlighting* h);
};

/*
 * Draws text for one object under its text lock. ensureFontSet first picks the font, falling back
 * to the canvas's 14-pixel font, and publishes the font the frames use; then that font draws in
 * the given or stored colour. The file also stores the highlighting format and turns marked text
 * into shown text plus a per-character mask for the highlighted draws.
 */
#include "framework/gui/TaJuceOglFontUser.h"

#include "framework/gui/TaOglComponent.h"

// Render thread.
void TaJuceOglFontUser::ensureFontSet()
{
    const juce::ScopedLock sl(m_csText);
    // The fallback is taken only when no font was ever chosen or used, and fontChanged then tells
    // the owner as if it had chosen it.
    if (m_pFont == nullptr && m_pFontInUse == nullptr && m_pOglComponent != nullptr)
    {
        m_pFont = m_pOglComponent->m_pFont14.get();
        fontChanged();
    }
    // Publishing the chosen font each frame lets currentFont on the message thread report the font
    // the frames draw with.
    m_pFontInUse = m_pFont;
}

// Render thread.
void TaJuceOglFontUser::glDrawString(const juce::Rectangle<int>& r, juce::String text, const juce::Colour& colour,
                                     TaJuceOglFont::EAlignment align, juce::String measureText)
{
    // juce::CriticalSection is re-entrant, so taking it again in ensureFontSet, or here when
    // called from drawStringInRect, does not block.
    const juce::ScopedLock sl(m_csText);
    ensureFontSet();
    if (text.isEmpty())
        return;
    if (auto* font = fontForDrawing())
    {
        glColour(colour);
        font->glDrawString(r, text, align, measureText);
    }
}

// Render thread.
void TaJuceOglFontUser::glDrawMultiLineString(const juce::Rectangle<int>& r, juce::String text, const juce::Colour& colour,
                                              TaJuceOglFont::EAlignment align, TaJuceOglFont::EVerticalAlignment valign)
{
    const juce::ScopedLock sl(m_csText);
    ensureFontSet();
    if (text.isEmpty())
        return;
    if (auto* font = fontForDrawing())
    {
        glColour(colour);
        font->glDrawMultilineString(r, text, colour, align, valign);
    }
}

// Render thread.
void TaJuceOglFontUser::glDrawHighlightedString(const juce::Rectangle<int>& r, juce::String text, TaJuceOglFont::EAlignment align,
                                                juce::String measureText, const Highlighting& h)
{
    const juce::ScopedLock sl(m_csText);
    ensureFontSet();
    glColour(m_colText);
    if (text.isEmpty())
        return;
    if (auto* font = fontForDrawing())
        font->glDrawHighlightedString(r, text, align, measureText, h);
}

// Render thread.
void TaJuceOglFontUser::drawStringInRect(juce::String text, const juce::Rectangle<int>& r, juce::Colour* colour)
{
    const juce::ScopedLock sl(m_csText);
    glDrawString(r, text, colour != nullptr ? *colour : m_colText, m_eAlignment, m_strMeasureText);
}

// Render thread.
void TaJuceOglFontUser::drawHightlightedStringInRect(juce::String text, const juce::Rectangle<int>& r, const Highlighting& h)
{
    glDrawHighlightedString(r, text, m_eAlignment, m_strMeasureText, h);
}

void TaJuceOglFontUser::setHighlightingFormat(const juce::String& markers, juce::Colour normal, juce::Colour highlight)
{
    m_highlighting.markers = markers;
    m_highlighting.normalColour = normal;
    m_highlighting.highlightColour = highlight;
}

juce::String TaJuceOglFontUser::parseFormattedText(const juce::String& text)
{
    if (! m_bHighlighting)
        return text;

    const auto shown = text.removeCharacters(m_highlighting.markers);
    auto& mask = m_highlighting.mask;
    // The mask starts all false with one entry per shown character, matching the character index
    // drawGlyphs counts.
    mask.assign((size_t) shown.length(), false);

    int j = 0;
    // With markers "#", "a#bc" shows "abc". k=0 reads 'a'; k=1 meets '#' at j=1, marks index 1 and
    // skips past 'b'; k=2 reads 'c'. The mask is false, true, false.
    for (int k = 0; k < shown.length() && j < text.length(); ++k)
    {
        if (text[j] == '#')
        {
            mask[(size_t) k] = true;
            j += 2;
        }
        else
        {
            j += 1;
        }
    }
    return shown;
}

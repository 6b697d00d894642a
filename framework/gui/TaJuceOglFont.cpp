/*
 * Draws and measures text in one bitmap font, using a record of glyph cells and widths and an
 * atlas texture. Measuring sums the record's width for each code. Drawing turns each character
 * into one textured quad, placed edge to edge, with the string aligned across the rectangle and
 * centred down it. Multiline text is wrapped by getWrappedLines and drawn line by line through
 * glDrawString. Nothing is drawn without both a record and the canvas.
 */
#include "framework/gui/TaJuceOglFont.h"

#include "framework/gui/TaOglComponent.h"
#include "framework/gui/TaOglFunctions.h"

using namespace juce::gl;

TaJuceOglFont::TaJuceOglFont() = default;

void TaJuceOglFont::setAtlasFromResource(const char* resourceName)
{
    m_texture.setFromResource(resourceName);
    m_texture.m_strName = "<font>";
}

const TaJuceOglFontRect& TaJuceOglFont::getGlyphRect(juce::juce_wchar code) const
{
    // Codes outside [firstChar, lastChar], and any code in a font with no record, get the shared
    // empty cell, so the glyph table is never indexed out of range.
    if (m_pFontData == nullptr || code < m_pFontData->firstChar || code > m_pFontData->lastChar)
        return TaJuceOglFontRect::s_rectNull;
    return m_pFontData->pRects[code - m_pFontData->firstChar];
}

int TaJuceOglFont::getStringWidth(juce::String text) const
{
    if (m_pFontData == nullptr)
        return 0;
    int width = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto code = p.getAndAdvance();
        if (code >= (juce::juce_wchar) m_pFontData->firstChar && code <= (juce::juce_wchar) m_pFontData->lastChar)
            width += m_pFontData->widths[code];
    }
    return width;
}

// Render thread.
void TaJuceOglFont::glDrawString(const juce::Rectangle<int>& r, const juce::String& text, EAlignment align,
                                 const juce::String& measureText)
{
    drawGlyphs(r, text, align, measureText, nullptr);
}

// Render thread.
void TaJuceOglFont::glDrawHighlightedString(const juce::Rectangle<int>& r, const juce::String& text, EAlignment align,
                                            const juce::String& measureText, const Highlighting& h)
{
    drawGlyphs(r, text, align, measureText, &h);
}

// Render thread.
void TaJuceOglFont::drawGlyphs(const juce::Rectangle<int>& r, const juce::String& text, EAlignment align,
                               const juce::String& measureText, const Highlighting* h)
{
    auto* canvas = m_pOglComponent;
    if (m_pFontData == nullptr || canvas == nullptr)
        return;

    // Keeps the requested state as it was on entry; it is written back once all quads are done.
    canvas->m_oglStateSaved = canvas->m_oglStateRequested;

    int x = r.getX();
    if (align == eAlignRight || align == eAlignCentre)
    {
        // A non-empty measureText sets the width used for alignment, so changing text can keep a
        // steady position; the drawn text is then not measured.
        const int w = getStringWidth(measureText.isNotEmpty() ? measureText : text);
        // Example: r is 100 wide and the text 40, giving offset 60 for right alignment and 30 for
        // centre; text wider than r gets a negative offset and starts left of r.
        int offset = r.getWidth() - w;
        if (align == eAlignCentre)
            offset /= 2;
        x += offset;
    }
    const int lineHeight = m_pFontData->lineHeight;
    // Height 20 with lineHeight 14 puts the line's top 3 pixels below r's top.
    const int y = r.getY() + (r.getHeight() - lineHeight) / 2;

    m_texture.glBindTexture(canvas);
    oglStateApply();

    const float tw = m_texture.m_fTexelWidth;
    const float th = m_texture.m_fTexelHeight;
    auto& f = gl();
    f.begin(GL_QUADS);
    size_t index = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++index)
    {
        const auto& g = getGlyphRect(p.getAndAdvance());
        if (h != nullptr)
        {
            // Characters past the end of the mask take the normal colour; the state is applied per
            // character so each quad gets its own colour.
            glColour(index < h->mask.size() && h->mask[index] ? h->highlightColour : h->normalColour);
            oglStateApply();
        }
        // The cell width is the advance; every quad is lineHeight tall.
        const int w = g.right - g.left;
        const float left = (float) g.left * tw, right = (float) g.right * tw;
        const float top = (float) g.top * th, bottom = (float) g.bottom * th;
        f.texCoord2f(left, top);
        f.vertex2f((float) x, (float) y);
        f.texCoord2f(left, bottom);
        f.vertex2f((float) x, (float) (y + lineHeight));
        f.texCoord2f(right, bottom);
        f.vertex2f((float) (x + w), (float) (y + lineHeight));
        f.texCoord2f(right, top);
        f.vertex2f((float) (x + w), (float) y);
        x += w;
    }
    f.end();

    canvas->m_oglStateRequested = canvas->m_oglStateSaved;
}

juce::StringArray TaJuceOglFont::getWrappedLines(const juce::String& text, int maxWidth) const
{
    juce::StringArray tokens;
    // Text is split at spaces only; runs of spaces leave empty tokens, which are removed next.
    tokens.addTokens(text.removeCharacters("\r"), " ", "");
    tokens.removeEmptyStrings(false);

    // Every newline becomes a token of its own.
    for (int i = 0; i < tokens.size(); ++i)
    {
        const auto token = tokens[i];
        // Only a token's first newline is split here; the rest is inserted after it and handled on
        // a later pass, so "a\n\nb" becomes a, \n, \n, b.
        const int nl = token.indexOfChar('\n');
        if (nl < 0 || token.length() <= 1)
            continue;
        const auto before = token.substring(0, nl);
        const auto after = token.substring(nl + 1);
        if (before.isEmpty())
        {
            tokens.set(i, "\n");
            if (after.isNotEmpty())
                tokens.insert(i + 1, after);
        }
        else
        {
            tokens.set(i, before);
            tokens.insert(i + 1, "\n");
            if (after.isNotEmpty())
                tokens.insert(i + 2, after);
        }
    }

    juce::StringArray lines;
    int i = 0;
    while (i < tokens.size())
    {
        // A newline at a line's start makes an empty line: a, \n, \n, b yields "a", "", "b",
        // because the first newline only ends "a".
        if (tokens[i] == "\n")
        {
            lines.add({});
            ++i;
            continue;
        }
        juce::String line = tokens[i++];
        while (i < tokens.size())
        {
            if (tokens[i] == "\n")
            {
                ++i;
                break;
            }
            const auto longer = line + " " + tokens[i];
            // The first token of a line is taken unchecked, so a word wider than maxWidth becomes
            // a line of its own.
            if (getStringWidth(longer) > maxWidth)
                break;
            line = longer;
            ++i;
        }
        lines.add(line);
    }
    return lines;
}

// Render thread.
void TaJuceOglFont::glDrawMultilineString(const juce::Rectangle<int>& r, const juce::String& text, const juce::Colour& colour,
                                          EAlignment align, EVerticalAlignment valign)
{
    if (m_pFontData == nullptr)
        return;
    const auto lines = getWrappedLines(text, r.getWidth());
    const int lineHeight = m_pFontData->lineHeight;
    // Example: three lines of height 14 make a 42-pixel block, which starts 29 pixels down when
    // centred in 100; a block taller than r starts above it.
    const int blockHeight = lines.size() * lineHeight;

    int y = r.getY();
    if (valign == eVAlignCentre)
        y = r.getY() + (r.getHeight() - blockHeight) / 2;
    else if (valign == eVAlignBottom)
        y = r.getY() + r.getHeight() - blockHeight;

    for (const auto& line : lines)
    {
        glColour(colour);
        // Each band is exactly one line high, so glDrawString's vertical centring puts the line at
        // y; each line aligns by its own width.
        glDrawString({ r.getX(), y, r.getWidth(), lineHeight }, line, align, {});
        y += lineHeight;
    }
}

juce::String TaJuceOglFont::getTruncuatedStringToFitWidth(const juce::String& text, int maxWidth) const
{
    // With 5 pixels per character and maxWidth 30, "abcdefgh" is 40 wide and "..." is 15; dropping
    // one character at a time first fits at "abc...".
    if (text.isEmpty() || getStringWidth(text) <= maxWidth)
        return text;
    if (getStringWidth("...") > maxWidth)
        return {};
    for (int n = 1; n <= text.length(); ++n)
    {
        const auto candidate = text.dropLastCharacters(n) + "...";
        if (getStringWidth(candidate) <= maxWidth)
            return candidate;
    }
    return "...";
}

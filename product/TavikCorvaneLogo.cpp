#include "product/TavikCorvaneLogo.h"

#include "framework/gui/TaOglComponent.h"
#include "product/CorvanePalette.h"

namespace
{
// Each '#' marks the next letter as an accent letter.
constexpr const char* kLogoText = "TA#V#I#K Audio         Corvane";
constexpr int knDotSize = 6;
constexpr int knDotSpacing = 8;
} // namespace

TavikCorvaneLogo::TavikCorvaneLogo() : TaJuceControlWithHelpers({})
{
    setSize(1, 1);
    setName("TAVIK Corvane Logo");
}

void TavikCorvaneLogo::setEditor(TaJuceEditorBase* editor)
{
    TaOglComponentUser::setEditor(editor);
}

// Render thread.
void TavikCorvaneLogo::render(int)
{
    {
        const juce::ScopedLock sl(m_csText);
        // Set once: the format never changes, and a frame should not allocate.
        if (! m_bHighlighting)
        {
            setHighlightingFormat("#", textCol, onCol);
            m_bHighlighting = true;
        }
    }
    if (m_pOglComponent != nullptr && m_pFont != m_pOglComponent->m_pFont14.get())
    {
        {
            const juce::ScopedLock sl(m_csText);
            m_pFont = m_pOglComponent->m_pFont14.get();
        }
        fontChanged();
    }
    // Built once: a frame should not allocate.
    static const juce::String text(kLogoText);
    drawString(text, nullptr);

    const int y = (getHeight() - knDotSize) / 2;
    const auto grey = textCol.darker(0.4f);
    const juce::Colour colours[] = { grey, onCol, grey };
    const int left = dotsLeft();
    for (int i = 0; i < 3; ++i)
        glFillEllipse({ left + knDotSpacing * i, y, knDotSize, knDotSize }, colours[i], colours[i], 0.0f,
                      juce::MathConstants<float>::twoPi);
}

// Render thread. The dots belong in the middle of the blanks between the two
// names. Where the text is drawn depends on the font's widths, so the run is
// measured with the font in use; without one they sit just right of the
// centre, where a font whose blanks are as wide as its letters leaves the run.
int TavikCorvaneLogo::dotsLeft() const
{
    constexpr int span = 2 * knDotSpacing + knDotSize;
    auto* font = currentFont();
    if (font == nullptr)
        return (getWidth() - knDotSize) / 2 + 15;

    static const juce::String whole("TAVIK Audio         Corvane"), before("TAVIK Audio"), blanks("         ");
    const int textLeft = (getWidth() - font->getStringWidth(whole)) / 2;
    const int runCentre = textLeft + font->getStringWidth(before) + font->getStringWidth(blanks) / 2;
    return runCentre - span / 2;
}

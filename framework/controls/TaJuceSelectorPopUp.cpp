/*
 * Draws an open selector's option list, one row of m_nRowHeight pixels per option, through OpenGL
 * in render and through juce::Graphics in paint, and turns mouse moves and clicks into a hover row
 * and a pick. The selector pointer, row height and hover row are atomics because render reads them
 * on the render thread while the mouse handlers write them on the message thread. Both row fill
 * colours are derived once, in the constructor, from the modal background colour.
 */
#include "framework/controls/TaJuceSelectorPopUp.h"

#include "framework/controls/TaJuceModalBackground.h"
#include "framework/controls/TaJuceSelectorControl.h"

using namespace juce::gl;

namespace
{
// Adds b to a channel by channel, each channel capped at 255.
juce::Colour addCapped(juce::Colour a, juce::Colour b)
{
    // Sums as int, so 240 + 20 gives 260, which is capped to 255 before the cast back to a byte.
    auto add = [](juce::uint8 x, juce::uint8 y) { return (juce::uint8) juce::jmin(255, (int) x + (int) y); };
    return juce::Colour(add(a.getRed(), b.getRed()), add(a.getGreen(), b.getGreen()), add(a.getBlue(), b.getBlue()),
                        add(a.getAlpha(), b.getAlpha()));
}
} // namespace

TaJuceSelectorPopUp::TaJuceSelectorPopUp(const juce::String& name)
    : TaJuceControlWithHelpers(name)
{
    const auto& bg = TaJuceModalBackground::s_colBackground;
    // Selected and hover rows are the background lifted by 20 and 50 per channel: a background of
    // (30,30,30) gives (50,50,50) and (80,80,80). Adding 255 to any alpha caps at 255, so both row
    // colours are opaque.
    m_colSelectedRow = addCapped(bg, juce::Colour((juce::uint8) 20, (juce::uint8) 20, (juce::uint8) 20, (juce::uint8) 255));
    m_colHoverRow = addCapped(bg, juce::Colour((juce::uint8) 50, (juce::uint8) 50, (juce::uint8) 50, (juce::uint8) 255));
    m_colTextBackground = bg;
}

int TaJuceSelectorPopUp::rowAt(int y) const
{
    const int h = m_nRowHeight.load();
    // With row height 24, y = 50 gives row 2. A height below 1 is never divided by; the current
    // hover row is returned instead.
    return h >= 1 ? y / h : m_nHoverRow.load();
}

// Render thread.
void TaJuceSelectorPopUp::render(int)
{
    glSetFlag(GL_TEXTURE_2D, false);
    glFillRect(getLocalBounds(), m_colTextBackground);
    auto* selector = m_pSelector.load();
    if (selector == nullptr)
        return;
    // Each atomic is read once, so every row of this frame uses the same height, current index and
    // hover row.
    const int h = m_nRowHeight.load();
    const int current = selector->getCurrentOptionIndex();
    const int hover = m_nHoverRow.load();
    const int n = selector->getNumOptions();
    for (int i = 0; i < n; ++i)
    {
        const juce::Rectangle<int> row(0, i * h, getWidth(), h);
        // Rows past the end of the unselectable, colour or dim arrays count as selectable, take
        // m_colText and are not dimmed.
        const bool unselectable = i < selector->m_arrbUnselectable.size() && selector->m_arrbUnselectable[i];
        glSetFlag(GL_TEXTURE_2D, false);
        if (i == current)
            glFillRect(row, m_colSelectedRow);
        // The hover fill goes on after the selected fill, so a hovered current row shows the hover
        // colour; unselectable rows never get the hover fill.
        if (i == hover && ! unselectable)
            glFillRect(row, m_colHoverRow);
        auto colour = i < selector->m_arrcolOptions.size() ? selector->m_arrcolOptions[i] : m_colText;
        if (unselectable && i < selector->m_arrbDimUnselectable.size() && selector->m_arrbDimUnselectable[i])
            colour = colour.darker(0.4f);
        drawStringInRect(selector->getListText(i), row, &colour);
    }
}

void TaJuceSelectorPopUp::paint(juce::Graphics& g)
{
    g.fillAll(m_colTextBackground);
    auto* selector = m_pSelector.load();
    if (selector == nullptr)
        return;
    const int h = m_nRowHeight.load();
    for (int i = 0; i < selector->getNumOptions(); ++i)
    {
        const juce::Rectangle<int> row(0, i * h, getWidth(), h);
        if (i == selector->getCurrentOptionIndex())
            g.setColour(m_colSelectedRow), g.fillRect(row);
        if (i == m_nHoverRow.load())
            g.setColour(m_colHoverRow), g.fillRect(row);
        g.setColour(i < selector->m_arrcolOptions.size() ? selector->m_arrcolOptions[i] : m_colText);
        g.drawText(selector->getListText(i), row, juce::Justification::centred);
    }
}

void TaJuceSelectorPopUp::mouseMove(const juce::MouseEvent& e)
{
    // A zero row height leaves the hover row unchanged instead of dividing by zero.
    if (m_nRowHeight.load() > 0)
        m_nHoverRow = e.getPosition().y / m_nRowHeight.load();
}

void TaJuceSelectorPopUp::mouseExit(const juce::MouseEvent& e)
{
    TaJuceControlWithHelpers::mouseExit(e);
    // -1 matches no row index, so no row is filled as hovered once the pointer leaves.
    m_nHoverRow = -1;
}

void TaJuceSelectorPopUp::mouseDown(const juce::MouseEvent& e)
{
    TaJuceControlWithHelpers::mouseDown(e);
    const int row = rowAt(e.getPosition().y);
    m_nHoverRow = row;
    // A click on a row flagged unselectable stops here with no value set; rows beyond the flag
    // array go through.
    if (auto* selector = m_pSelector.load())
        if (row >= 0 && row < selector->m_arrbUnselectable.size() && selector->m_arrbUnselectable[row])
            return;
    setValue(1.0f, true);
}

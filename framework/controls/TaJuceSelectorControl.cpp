/*
 * Keeps the options, their per-option arrays and the value mapping in step. It opens and closes
 * the drop-down list by moving the list and its click-catching background onto the editor's canvas
 * under changeComponentTree. A value maps to option number n by rounding (numValues - 1) * value;
 * n is then shifted by the offset or looked up in m_arrnValueMap. The list signals a pick by
 * setting its value to 1, which controlValueChanged turns into this control's value. In drag mode,
 * vertical drags step through the options and a plain click opens the list.
 */
#include "framework/controls/TaJuceSelectorControl.h"

#include "framework/controls/TaJuceModalBackground.h"
#include "framework/gui/TaJuceEditorBase.h"
#include "framework/gui/TaOglFunctions.h"

#include <cmath>

using namespace juce::gl;

TaJuceSelectorControl::TaJuceSelectorControl(const juce::String& name)
    : TaJuceControlWithHelpers(name),
      m_btnPopupBackground(name + ".m_btnPopupBackground"),
      m_Popup(name + ".m_Popup")
{
    setName(name);
}

TaJuceSelectorControl::~TaJuceSelectorControl()
{
    // The list and its background are this control's members: take them off
    // the canvas before a frame could draw them freed.
    if (m_pEditor != nullptr)
        m_pEditor->changeComponentTree([this] {
            for (juce::Component* c : { (juce::Component*) &m_Popup, (juce::Component*) &m_btnPopupBackground })
                if (auto* parent = c->getParentComponent())
                    parent->removeChildComponent(c);
        });
}

void TaJuceSelectorControl::setOptions(const juce::StringArray& options, int offset)
{
    // Unchanged options and offset skip the locked swap, but the display is still refreshed.
    if (options != m_arrstrOptions || offset != m_nOffset)
    {
        // The control and its list read the options and the offset every
        // frame: swap them while no frame runs.
        auto replace = [&] {
            m_nOffset = offset;
            m_arrstrOptions = options;
            // The per-option arrays are rebuilt to the new option count: every option selectable,
            // dimmed when unselectable and drawn in the text colour.
            m_arrbUnselectable.clearQuick();
            m_arrbDimUnselectable.clearQuick();
            m_arrcolOptions.clearQuick();
            for (int i = 0; i < options.size(); ++i)
            {
                m_arrbUnselectable.add(false);
                m_arrbDimUnselectable.add(true);
                m_arrcolOptions.add(m_colText);
            }
        };
        if (m_pEditor != nullptr)
            m_pEditor->changeComponentTree(replace);
        else
            replace();
    }
    updateDisplay();
}

int TaJuceSelectorControl::getCurrentOptionIndex() const
{
    if (m_bShowNoSelectionText)
        return -1;
    // At least two values, so the division in getOptionValue never divides by zero.
    const int numValues = juce::jmax(2, m_nNumValues);
    // Example: 1001 values and value 0.0035 give 1000 * 0.0035 + 0.5 = 4, so n = 4; with offset 1
    // the index is 3.
    int n = (int) ((float) (numValues - 1) * getValue() + 0.5f);
    if (n >= numValues)
        n = numValues - 1;
    if (n < 0)
        n = 0;
    if (m_arrnValueMap.isEmpty())
        return n - m_nOffset;
    // Map entries past the map's end count as 0, and the first matching option wins when numbers
    // repeat.
    for (int i = 0; i < m_arrstrOptions.size(); ++i)
        if ((i < m_arrnValueMap.size() ? m_arrnValueMap[i] : 0) == n)
            return i;
    return -1;
}

float TaJuceSelectorControl::getOptionValue(int i) const
{
    // Inverse of getCurrentOptionIndex. Example: i = 3, offset 1, 1001 values gives 4 / 1000 =
    // 0.004. With a map, an index out of its range gives 0.
    const int n = m_arrnValueMap.isEmpty() ? i + m_nOffset : (i >= 0 && i < m_arrnValueMap.size() ? m_arrnValueMap[i] : 0);
    const int numValues = juce::jmax(2, m_nNumValues);
    return juce::jlimit(0.0f, 1.0f, (float) n / (float) (numValues - 1));
}

juce::String TaJuceSelectorControl::getCurrentOptionString()
{
    if (m_bShowNoSelectionText)
        return m_strNoSelectionText;
    const int index = getCurrentOptionIndex();
    return juce::isPositiveAndBelow(index, m_arrstrOptions.size()) ? m_arrstrOptions[index] : juce::String();
}

juce::String TaJuceSelectorControl::getCurrentDisplayText()
{
    return m_strPrefix + getCurrentOptionString();
}

juce::String TaJuceSelectorControl::getListText(int i) const
{
    return m_bNoPrefixInList ? m_arrstrOptions[i] : m_strPrefix + m_arrstrOptions[i];
}

void TaJuceSelectorControl::openDropDownMenu()
{
    auto* font = fontForList();
    // Without a font or an editor, nothing opens and no edit starts.
    if (font == nullptr || m_pEditor == nullptr)
        return;
    editStarted();
    m_bMenuOpen = true;

    auto* editor = m_pEditor;
    auto& canvas = editor->m_oglComponent;
    // Everything is placed in the canvas's own coordinates: where the editor
    // sits in its parent window does not matter.
    const auto area = canvas.getLocalBounds();
    // Rows default to the font's line height plus 2 pixels.
    const int rowHeight = m_nRowHeight > 0 ? m_nRowHeight : font->getLineHeight() + 2;
    const auto topLeft = canvas.getLocalPoint(this, juce::Point<int>());
    const int height = m_arrstrOptions.size() * rowHeight;
    const int y0 = topLeft.y + getHeight();
    int y = y0;
    // The list flips above the control if it would come within 10 px of the bottom. If that passes
    // the top margin, it is centred on the control's lower edge. Example: y0 = 300, height 400,
    // bottom 500: y = -100 is too high, so y = 100.
    if (y + height > area.getBottom() - 10)
        y = y0 - height;
    if (y < area.getY() + 10)
        y = y0 - height / 2;

    // The background covers the whole canvas, so a click anywhere outside the list reaches
    // controlValueChanged through the listener.
    m_btnPopupBackground.setBounds(area);
    m_btnPopupBackground.addListener(this);
    m_btnPopupBackground.setButtonColour(juce::Colour((juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 100), eImageAll);

    m_Popup.m_colText = m_colText;
    m_Popup.m_pFont = currentFont();
    m_Popup.fontChanged();
    m_Popup.m_colTextBackground = TaJuceModalBackground::s_colBackground;
    m_Popup.m_nRowHeight = rowHeight;
    m_Popup.m_nHoverRow = -1;
    m_Popup.m_pSelector = this;
    // Starting the list at 0 makes a later value of 1 mean that a row was picked.
    m_Popup.setValue(0.0f, true);
    m_Popup.addListener(this);
    m_Popup.setBounds(topLeft.x, y, getWidth(), height);

    // Each component is removed and re-added at index -1, which puts both on top with the list
    // above the background.
    editor->changeComponentTree([&] {
        for (TaOglChildComponent* c : { (TaOglChildComponent*) &m_btnPopupBackground, (TaOglChildComponent*) &m_Popup })
        {
            canvas.removeChildComponent(c);
            canvas.addAndMakeVisible(c, -1);
            c->setEditor(editor);
        }
    });
}

void TaJuceSelectorControl::closeDropDownMenu()
{
    if (m_pEditor != nullptr)
        m_pEditor->changeComponentTree([this] {
            // Hidden rather than removed; they stay on the canvas until the destructor takes them
            // off.
            m_Popup.setVisible(false);
            m_btnPopupBackground.setVisible(false);
        });
    else
    {
        m_Popup.setVisible(false);
        m_btnPopupBackground.setVisible(false);
    }
    m_bMenuOpen = false;
    // editEnded runs only while an edit is open.
    if (m_bEditing)
        editEnded();
}

void TaJuceSelectorControl::controlValueChanged(TaJuceControl* c)
{
    if (c == &m_Popup && m_Popup.getValue() == 1.0f)
    {
        m_bShowNoSelectionText = false;
        // The row under the pointer when the pick happened is the one chosen.
        setValue(getOptionValue(m_Popup.m_nHoverRow.load()), true);
        if (m_bMenuOpen)
            closeDropDownMenu();
    }
    else if (c == &m_btnPopupBackground)
    {
        if (m_bMenuOpen)
            closeDropDownMenu();
    }
}

void TaJuceSelectorControl::mouseEnter(const juce::MouseEvent& e)
{
    if (! m_bReadOnly.load())
        m_faderBorder.setColour(m_colBorderHover, TaJuceColourFader::globalFadeTimeMs);
    TaJuceControlWithHelpers::mouseEnter(e);
}

void TaJuceSelectorControl::mouseExit(const juce::MouseEvent& e)
{
    m_faderBorder.setColour(m_colBorder, TaJuceColourFader::globalFadeTimeMs);
    TaJuceControlWithHelpers::mouseExit(e);
}

void TaJuceSelectorControl::mouseDown(const juce::MouseEvent& e)
{
    TaJuceControlWithHelpers::mouseDown(e);
    if (m_bReadOnly.load())
        return;
    if (! m_bDragMode)
    {
        openDropDownMenu();
        return;
    }
    editStarted();
    m_nDragStartIndex = getCurrentOptionIndex();
}

void TaJuceSelectorControl::mouseDrag(const juce::MouseEvent& e)
{
    if (! m_bDragMode || m_bReadOnly.load())
        return;
    TaJuceControlWithHelpers::mouseDrag(e);
    // Every 10 px of drag steps one option: dragging down lowers the index. Example: start 5, 25
    // px down gives index 3.
    int index = m_nDragStartIndex - (int) (e.getDistanceFromDragStartY() / 10);
    // Clamped to the list; an empty list gives index 0.
    index = juce::jlimit(0, juce::jmax(0, m_arrstrOptions.size() - 1), index);
    setValue(getOptionValue(index), true);
}

void TaJuceSelectorControl::mouseUp(const juce::MouseEvent& e)
{
    TaJuceControlWithHelpers::mouseUp(e);
    if (! m_bDragMode || m_bReadOnly.load())
        return;
    if (m_bEditing)
        editEnded();
    // A press without a drag also opens the list, after the edit has ended.
    if (e.mouseWasClicked())
        openDropDownMenu();
}

// Render thread.
void TaJuceSelectorControl::render(int)
{
    // The first frame gives a selector without a chosen font the default one.
    ensureFontSet();
    auto* font = fontForList();
    // Nothing is drawn for a zero-sized control or one without a font.
    if (getWidth() <= 0 || getHeight() <= 0 || font == nullptr)
        return;
    const float lh = (float) font->getLineHeight();
    // s is the triangle's size and m its right margin, half a line height rounded up.
    const float s = lh - 5.0f;
    const float m = std::ceil(lh * 0.5f);
    const float w = (float) getWidth(), h = (float) getHeight();
    const bool hover = m_bGlowRising.load();
    const auto text = getCurrentDisplayText();

    m_ptTextOffset = { 1, 1 };
    const float tw = (float) font->getStringWidth(text);
    // When the centred text's right edge would come within 2 px of the triangle, the text moves
    // left by about the triangle's width.
    if (hover && (float) (int) (w - (s + m)) - (tw + w) / 2.0f <= 2.0f)
        m_ptTextOffset.x = 2 - (int) s;

    glSetFlag(GL_TEXTURE_2D, false);
    auto background = m_colTextBackground;
    // A disabled control draws its background at half alpha.
    if (! isEnabledForRender())
        background = background.withMultipliedAlpha(0.5f);
    glFillRect(getLocalBounds(), background);

    // The downward triangle shows only under the pointer and while the list is closed.
    if (! m_bMenuOpen.load() && hover)
    {
        const float t = (h - s) / 2.0f - 1.0f;
        glColour(m_colText);
        oglStateApply();
        gl().begin(GL_POLYGON);
        gl().vertex2f(w - (s + m), t + 2.0f);
        gl().vertex2f(w - m, t + 2.0f);
        gl().vertex2f(w - m - s / 2.0f, h - t);
        gl().end();
    }

    // The text is truncated to the width left after the offset, the triangle when shown, and 3 px.
    const int room = (int) w + m_ptTextOffset.x - (hover ? (int) (s + m) : 0) - 3;
    drawString(font->getTruncuatedStringToFitWidth(text, room), nullptr);
    drawBorder();
}

void TaJuceSelectorControl::paint(juce::Graphics& g)
{
    // The software path draws only background and text, without the triangle or border.
    g.fillAll(m_colTextBackground);
    paintString(g, getCurrentDisplayText(), nullptr);
}

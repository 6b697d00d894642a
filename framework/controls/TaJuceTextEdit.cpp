/*
 * A one-line text field that keeps its text in m_strText, a width-truncated copy in
 * m_strTextToDisplay for drawing, and a modal typing box that opens on click. Every text change
 * goes through setText, which filters by the number mode and length limit, refreshes the truncated
 * copy and, when bound to a parameter, writes the number back; valueChanged runs the other way,
 * from the parameter value to the text. Strings the render thread reads are swapped through
 * changeDrawnText, and the typing box's events are forwarded to registered listeners.
 */
#include "framework/controls/TaJuceTextEdit.h"

#include "framework/gui/TaJuceEditorBase.h"

using namespace juce::gl;

TaJuceTextEdit::TaJuceTextEdit(const juce::String& name)
    : TaJuceControlWithHelpers(name)
{
    setName(name);
    m_modalTextEditor.setIndents(1, 1);
    m_modalTextEditor.setSelectAllWhenFocused(false);
    m_modalTextEditor.addListener(this);
}

TaJuceTextEdit::~TaJuceTextEdit()
{
    m_modalTextEditor.removeListener(this);
}

void TaJuceTextEdit::changeDrawnText(const std::function<void()>& change)
{
    // A frame choosing the default font calls in here on the render thread,
    // which already holds the render lock.
    if (m_pEditor != nullptr && juce::MessageManager::existsAndIsCurrentThread())
        m_pEditor->changeComponentTree(change);
    else
        change();
}

juce::String TaJuceTextEdit::filterText(const juce::String& text, LimitTextInputEnum mode, int maxLength)
{
    // Integer mode: "-12a3" keeps the sign, takes "12" and gives "-12". Decimal mode: "3.14.15" is
    // cut at the second point to "3.14".
    auto s = text;
    if (mode == eLimitDecimal || mode == eLimitInteger)
    {
        const char* allowed = mode == eLimitDecimal ? "0123456789." : "0123456789";
        const bool negative = s.startsWith("-");
        auto number = (negative ? s.substring(1) : s).initialSectionContainingOnly(allowed);
        // A second decimal point does not belong to the number: cut there.
        const int firstPoint = number.indexOfChar('.');
        if (firstPoint >= 0)
        {
            const int secondPoint = number.indexOfChar(firstPoint + 1, '.');
            if (secondPoint >= 0)
                number = number.substring(0, secondPoint);
        }
        s = negative ? "-" + number : number;
    }
    // A maxLength of 0 or less means no limit; 3 turns "-12.5" into "-12".
    if (maxLength > 0)
        s = s.substring(0, maxLength);
    return s;
}

void TaJuceTextEdit::setText(const juce::String& text)
{
    // removeInvalidCharacters may call setText again with the filtered text, which already passes
    // the filter, so the nesting stops after one level.
    if (text != m_strText)
        changeDrawnText([&] { m_strText = text; });
    removeInvalidCharacters();
    updateTextToDisplay();
    if (m_nParamIndex == knNoParam)
        return;
    // Integer mode maps 0 to 1000 onto 0 to 1: "250" gives 0.25 and "5000" is capped to 1.0.
    // Decimal mode writes the number as typed.
    if (m_eLimitTextInput == eLimitDecimal)
        setValue(m_strText.getFloatValue(), true);
    else if (m_eLimitTextInput == eLimitInteger)
        setValue((float) juce::jmin(m_strText.getIntValue(), 1000) / 1000.0f, true);
}

void TaJuceTextEdit::removeInvalidCharacters()
{
    const auto s = filterText(m_strText, m_eLimitTextInput, m_nMaxLength);
    if (s != m_strText)
        setText(s);
}

void TaJuceTextEdit::limitTextInput(LimitTextInputEnum mode, int maxLength)
{
    // Nothing changes, not even the text, when both mode and length are already set.
    if (mode == m_eLimitTextInput && maxLength == m_nMaxLength)
        return;
    m_eLimitTextInput = mode;
    m_nMaxLength = maxLength;
    // A bound field rewrites its text from the parameter value in the new mode before the box's
    // limits and the filter are applied.
    if (m_nParamIndex != knNoParam)
        valueChanged();
    // The box accepts "-" anywhere; filterText later drops any that is not leading.
    if (mode == eLimitDecimal)
        m_modalTextEditor.setInputRestrictions(maxLength, "-1234567890.");
    else if (mode == eLimitInteger)
        m_modalTextEditor.setInputRestrictions(maxLength, "-1234567890");
    else if (mode == eLimitNone)
        m_modalTextEditor.setInputRestrictions(maxLength);
    removeInvalidCharacters();
}

void TaJuceTextEdit::valueChanged()
{
    if (m_eLimitTextInput == eLimitDecimal)
        setText(juce::String(getValue()));
    else if (m_eLimitTextInput == eLimitInteger)
        setText(juce::String(juce::jmin((int) (getValue() * 1000.0f + 0.5f), 1000)));
}

void TaJuceTextEdit::updateTextToDisplay()
{
    // The control's own font wins over the one in use; with neither, the shown text is left as it
    // was.
    auto* font = m_pFont != nullptr ? m_pFont : m_pFontInUse.load();
    if (font == nullptr)
        return;
    const auto shown = font->getTruncuatedStringToFitWidth(m_strText, getWidth());
    if (shown != m_strTextToDisplay)
        changeDrawnText([&] { m_strTextToDisplay = shown; });
}

void TaJuceTextEdit::resized()
{
    juce::Component::resized();
    updateTextToDisplay();
}

void TaJuceTextEdit::fontChanged()
{
    updateTextToDisplay();
}

void TaJuceTextEdit::mouseDown(const juce::MouseEvent& e)
{
    TaJuceControlWithHelpers::mouseDown(e);
    if (! queryMouseDownHandledByHost(e))
        activateModalTextEditor(m_strText);
}

void TaJuceTextEdit::applyModalTextEditorSettings()
{
    auto& editor = m_modalTextEditor;
    auto* font = currentFont();
    // The box's font height follows the field font's line height, or 0 when there is no font.
    const float size = font != nullptr ? (float) font->getLineHeight() : 0.0f;
    editor.setBounds(getScreenBounds());
    editor.setColour(juce::TextEditor::textColourId, m_colEditorText);
    editor.setColour(juce::TextEditor::backgroundColourId, m_colEditorBackground);
    const juce::Font editorFont("Arial", size, juce::Font::plain);
    editor.setFont(editorFont);
    // Applied to the existing text too, so text already in the box takes the new font and size.
    editor.applyFontToAllText(editorFont);
    editor.setCaretVisible(true);
    editor.setReadOnly(m_bReadOnly.load());
}

void TaJuceTextEdit::releaseModalTextEditor(const juce::String& text)
{
    // The typed text goes through setText's filtering and parameter write before listeners hear of
    // it.
    setText(text);
    sendListenersValueChanged();
}

void TaJuceTextEdit::addTextEditListener(Listener* listener)
{
    if (listener != nullptr)
        m_arrListeners.addIfNotAlreadyThere(listener);
}

void TaJuceTextEdit::removeTextEditListener(Listener* listener)
{
    m_arrListeners.removeFirstMatchingValue(listener);
}

template <typename Callback>
void TaJuceTextEdit::callListeners(Callback callback)
{
    // Read once, so every listener of this event gets the same text.
    const auto text = m_modalTextEditor.getText();
    // Last registered first; a listener may remove listeners as it is called.
    for (int i = m_arrListeners.size(); --i >= 0;)
    {
        // Clamped on each pass: with three listeners, if the one at index 2 removes itself, the
        // next pass calls index 1; once none are left the loop ends.
        i = juce::jmin(i, m_arrListeners.size() - 1);
        if (i < 0)
            break;
        callback(*m_arrListeners.getUnchecked(i), text);
    }
}

void TaJuceTextEdit::textEditorTextChanged(juce::TextEditor&)
{
    callListeners([this](Listener& l, const juce::String& t) { l.textEditTextChanged(this, t); });
}

void TaJuceTextEdit::textEditorReturnKeyPressed(juce::TextEditor&)
{
    callListeners([this](Listener& l, const juce::String& t) { l.textEditReturnKeyPressed(this, t); });
}

void TaJuceTextEdit::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    callListeners([this](Listener& l, const juce::String& t) { l.textEditEscapeKeyPressed(this, t); });
}

void TaJuceTextEdit::textEditorFocusLost(juce::TextEditor&)
{
    callListeners([this](Listener& l, const juce::String& t) { l.textEditFocusLost(this, t); });
}

// Render thread.
void TaJuceTextEdit::render(int)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    glSetFlag(GL_TEXTURE_2D, false);
    glFillRect(getLocalBounds(), m_colFieldBackground);
    // m_colText is set for this frame from the field text colour faded by the disablement alpha
    // before the string is drawn.
    m_colText = m_colFieldText.withAlpha(getAlphaValueForDisablement());
    drawString(m_strTextToDisplay, nullptr);
    drawBorder();
}

void TaJuceTextEdit::paint(juce::Graphics& g)
{
    g.fillAll(m_colFieldBackground);
    paintString(g, m_strTextToDisplay, &m_colFieldText);
}

bool TaJuceTextEdit::isPictureAnimating() const
{
    return TaJuceControlWithHelpers::isPictureAnimating() || m_modalTextEditor.isEntryRunning();
}

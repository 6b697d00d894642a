#include "framework/controls/ModalTextEditor.h"

ModalTextEditor::ModalTextEditor()
    : juce::TextEditor("ModalTextEditor", 0)
{
    setPopupMenuEnabled(false);
    setOpaque(true);
    addListener(this);
    setAlwaysOnTop(true);
    setColour(juce::TextEditor::backgroundColourId, juce::Colour((juce::uint8) 80, (juce::uint8) 80, (juce::uint8) 80));
    setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    setColour(juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    setColour(juce::TextEditor::highlightColourId, juce::Colours::black);
    setColour(juce::TextEditor::highlightedTextColourId, juce::Colours::white);
}

ModalTextEditor::~ModalTextEditor()
{
    // Going with its control (the window closed): nobody is left to take the text.
    stopTimer();
    m_pUser = nullptr;
    if (isCurrentlyModal(true))
        exitModalState(0);
    if (isOnDesktop())
        removeFromDesktop();
    removeListener(this);
}

void ModalTextEditor::setClock(juce::int64 (*nowMs)())
{
    s_fnpNowMs = nowMs;
}

juce::int64 ModalTextEditor::nowMs()
{
    return s_fnpNowMs != nullptr ? s_fnpNowMs() : juce::Time::currentTimeMillis();
}

bool ModalTextEditor::inGracePeriod() const
{
    return nowMs() < m_timeActivated.toMilliseconds() + kFocusGraceMs;
}

void ModalTextEditor::activate(ModalTextEditorUser* user, const juce::String& text)
{
    setText(text, true);
    m_bActivated = false;
    m_pUser = user;
    m_strOriginalText = getText();
    m_timeActivated = juce::Time(nowMs());
    startTimer(1);
    // Selection and caret as for a box the user clicked into.
    focusGained(focusChangedDirectly);
}

void ModalTextEditor::timerCallback()
{
    if (! m_bActivated)
    {
        addToDesktop(juce::ComponentPeer::windowIsTemporary, nullptr);
        setVisible(true);
        m_bActivated = true;
        enterModalState(true, nullptr, false);
        if (auto* peer = getPeer())
            peer->toFront(true);
        // Without a window manager nobody hands a new window the focus.
        grabKeyboardFocus();
        repaint();
        return;
    }
    if (auto* peer = getPeer())
        if (! peer->isFocused())
            handleFocusLeft();
}

void ModalTextEditor::handleFocusLeft()
{
    if (m_pUser == nullptr)
        return;
    if (inGracePeriod())
    {
        // Keep the watch running, so a real departure later still closes it.
        // JUCE may still count the box as focused while its window has lost
        // the X focus, and grabKeyboardFocus then does nothing: ask the
        // window itself.
        if (isOnDesktop())
        {
            if (auto* peer = getPeer(); peer != nullptr && ! peer->isFocused())
                peer->grabFocus();
            if (! hasKeyboardFocus(false))
                grabKeyboardFocus();
        }
        return;
    }
    deactivate();
    repaint();
}

void ModalTextEditor::focusGained(FocusChangeType type)
{
    juce::TextEditor::focusGained(type);
}

void ModalTextEditor::focusLost(FocusChangeType type)
{
    if (m_bActivated)
        handleFocusLeft();
    juce::TextEditor::focusLost(type);
}

void ModalTextEditor::finishByUser()
{
    deactivate();
    repaint();
}

void ModalTextEditor::deactivate()
{
    m_bActivated = false;
    stopTimer();
    if (isCurrentlyModal(true))
        exitModalState(0);
    if (isOnDesktop())
        removeFromDesktop();
    if (auto* user = std::exchange(m_pUser, nullptr))
        user->releaseModalTextEditor(getText());
}

void ModalTextEditor::textEditorReturnKeyPressed(juce::TextEditor&)
{
    finishByUser();
}

void ModalTextEditor::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    setText(m_strOriginalText, true);
    finishByUser();
}

void ModalTextEditor::inputAttemptWhenModal()
{
    finishByUser();
}

void ModalTextEditorUser::activateModalTextEditor(juce::String text)
{
    applyModalTextEditorSettings();
    m_modalTextEditor.activate(this, text);
}

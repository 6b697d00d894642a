#pragma once

#include <JuceHeader.h>

class ModalTextEditorUser;

// The native text box a drawn control puts over itself so the user can type:
// a temporary desktop window exactly over the control, modal and focused, that
// hands its text back to the control when the user presses Return or Escape,
// clicks elsewhere or the window loses focus. Message thread only.
class ModalTextEditor : public juce::TextEditor,
                        public juce::TextEditor::Listener,
                        public juce::Timer
{
public:
    ModalTextEditor();
    ~ModalTextEditor() override;

    // Starts an entry for user (the control has already placed and styled the
    // editor); a running entry is replaced without handing its text back.
    void activate(ModalTextEditorUser* user, const juce::String& text);
    // Ends the running entry: off the desktop, the text handed to the user once.
    void deactivate();
    // Whether an entry is running (from activation to its release).
    bool isEntryRunning() const { return m_pUser != nullptr; }

    void focusGained(FocusChangeType type) override;
    void focusLost(FocusChangeType type) override;
    void inputAttemptWhenModal() override;
    void timerCallback() override;

    void textEditorTextChanged(juce::TextEditor&) override {}
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override {}

    // Tests replace the clock that times the grace period after activation.
    static void setClock(juce::int64 (*nowMs)());

    // A focus loss this soon after activation is the window still settling
    // (the desktop hands focus around as it appears), not the user leaving.
    static constexpr int kFocusGraceMs = 500;

    juce::Time m_timeActivated;
    ModalTextEditorUser* m_pUser = nullptr;
    bool m_bActivated = false;
    juce::String m_strOriginalText;

private:
    // Focus went elsewhere: ends the entry, or, within the grace period,
    // takes the focus back and keeps watching.
    void handleFocusLeft();
    // Return, Escape or a click outside: the user's own choice to finish.
    void finishByUser();
    bool inGracePeriod() const;
    static juce::int64 nowMs();

    static inline juce::int64 (*s_fnpNowMs)() = nullptr;

    JUCE_DECLARE_NON_COPYABLE(ModalTextEditor)
};

// Mix-in of a control that offers typing: owns the editor and takes its text.
class ModalTextEditorUser
{
public:
    ModalTextEditorUser() = default;
    virtual ~ModalTextEditorUser() = default;

    // Places (screen coordinates, over the control) and styles the editor.
    virtual void applyModalTextEditorSettings() = 0;
    virtual void activateModalTextEditor(juce::String text);
    // Once per completed entry, with the editor's text.
    virtual void releaseModalTextEditor(const juce::String& text) = 0;

    ModalTextEditor m_modalTextEditor;
};

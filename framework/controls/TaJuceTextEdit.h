#pragma once

#include "framework/controls/ModalTextEditor.h"
#include "framework/controls/TaJuceControlWithHelpers.h"

// A one-line text field drawn with the bitmap font; a click opens the native
// typing box over it. It may limit input to whole or decimal numbers and a
// number of characters; bound to a parameter it shows the value as a number
// and writes typed numbers back.
class TaJuceTextEdit : public TaJuceControlWithHelpers,
                       public ModalTextEditorUser,
                       public juce::TextEditor::Listener
{
public:
    enum LimitTextInputEnum
    {
        eLimitNone = 0,
        eLimitInteger = 1, // digits with an optional leading "-"
        eLimitDecimal = 2  // digits and one "." with an optional leading "-"
    };

    // Follows the typing box's keys and focus, with the box's current text.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void textEditTextChanged(TaJuceTextEdit*, const juce::String&) {}
        virtual void textEditReturnKeyPressed(TaJuceTextEdit*, const juce::String&) {}
        virtual void textEditEscapeKeyPressed(TaJuceTextEdit*, const juce::String&) {}
        virtual void textEditFocusLost(TaJuceTextEdit*, const juce::String&) {}
    };

    explicit TaJuceTextEdit(const juce::String& name);
    ~TaJuceTextEdit() override;

    void applyModalTextEditorSettings() override;
    void releaseModalTextEditor(const juce::String& text) override;
    void resized() override;
    void fontChanged() override;
    virtual void setText(const juce::String& text);
    virtual void removeInvalidCharacters();
    void textEditorTextChanged(juce::TextEditor&) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;

    void limitTextInput(LimitTextInputEnum mode, int maxLength);
    void updateTextToDisplay();
    juce::String getText() const { return m_strText; }
    void addTextEditListener(Listener* listener);
    void removeTextEditListener(Listener* listener);

    // Render thread.
    void render(int elapsedMs) override;
    // Also while the typing box is up over it.
    bool isPictureAnimating() const override;
    juce::String getTypeName() const override { return "TaJuceTextEdit"; }
    void paint(juce::Graphics& g) override;
    void valueChanged() override;
    void mouseDown(const juce::MouseEvent& e) override;

    juce::Colour m_colFieldBackground { (juce::uint8) 50, (juce::uint8) 50, (juce::uint8) 50 };
    juce::Colour m_colEditorBackground { (juce::uint8) 80, (juce::uint8) 80, (juce::uint8) 80 };
    juce::Colour m_colFieldText { juce::Colours::white };
    juce::Colour m_colEditorText { juce::Colours::white };
    juce::String m_strText;
    juce::String m_strTextToDisplay;
    LimitTextInputEnum m_eLimitTextInput = eLimitNone;
    int m_nMaxLength = 0;
    juce::Array<Listener*> m_arrListeners;

    // The text cut to what the mode allows: a number's own characters up to
    // the first that does not belong, then at most maxLength characters.
    static juce::String filterText(const juce::String& text, LimitTextInputEnum mode, int maxLength);

private:
    // Swaps what the render pass reads while no frame runs.
    void changeDrawnText(const std::function<void()>& change);
    template <typename Callback>
    void callListeners(Callback callback);
};

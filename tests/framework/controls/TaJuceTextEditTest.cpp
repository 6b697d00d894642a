// The text field: input filters, the parameter binding and the release of
// its typing box, without a display.

#include "framework/controls/TaJuceTextEdit.h"
#include "product/CorvaneParameters.h"
#include "support/ControlTestFixture.h"

namespace
{
struct TextEditTest : ControlTestFixture
{
    TaJuceTextEdit field { "field" };

    void SetUp() override
    {
        ControlTestFixture::SetUp();
        editor.addAndMakeVisible(&field);
        field.m_pFont = canvas.m_pFont14.get();
        field.setBounds(10, 10, 200, 16);
    }
};

// Records each change as "name:text". It can also remove another listener from inside the
// notification, to test removal during the walk.
struct RemovingListener : TaJuceTextEdit::Listener
{
    void textEditTextChanged(TaJuceTextEdit* f, const juce::String& t) override
    {
        seen.add(name + ":" + t);
        if (removeOther != nullptr)
            f->removeTextEditListener(removeOther);
    }
    juce::String name;
    RemovingListener* removeOther = nullptr;
    juce::StringArray seen;
};
} // namespace

TEST_F(TextEditTest, FiltersKeepOnlyWhatTheModeAllows)
{
    using E = TaJuceTextEdit;
    struct Case { E::LimitTextInputEnum mode; int max; const char* in; const char* out; };
    // Integer mode keeps digits and a leading minus and stops at the first character it rejects:
    // "12a3" gives "12" and "5-" gives "5". Decimal mode stops at a second point: "3.14.15" gives
    // "3.14". A non-zero max cuts to that many characters. With eLimitNone and max 0 the text is
    // unchanged.
    const Case cases[] = {
        { E::eLimitInteger, 0, "12a3", "12" },
        { E::eLimitInteger, 0, "-5", "-5" },
        { E::eLimitInteger, 0, "5-", "5" },
        { E::eLimitInteger, 0, "abc", "" },
        { E::eLimitDecimal, 0, "3.14.15", "3.14" },
        { E::eLimitDecimal, 0, "-0.5x", "-0.5" },
        { E::eLimitNone, 10, "fifteen chars!!", "fifteen ch" },
        { E::eLimitInteger, 3, "123456", "123" },
        { E::eLimitNone, 0, "any 1.2.3 text", "any 1.2.3 text" },
    };
    for (const auto& c : cases)
    {
        // A fresh field for each case, so one case's mode and length limit do not carry into the
        // next.
        TaJuceTextEdit f("f");
        f.limitTextInput(c.mode, c.max);
        f.setText(c.in);
        EXPECT_EQ(f.getText(), juce::String(c.out)) << c.in;
    }
}

TEST_F(TextEditTest, ABoundFieldWritesNumbersToTheParameterAndShowsItsValue)
{
    field.limitTextInput(TaJuceTextEdit::eLimitInteger, 0);
    field.setHardWiredParam(CorvaneParam::DelayAmountL, &editor);
    struct Case { const char* text; float value; };
    // An integer field maps its text to value / 1000. "12a3" is filtered to 12, giving 0.012. 1500
    // gives 1.5, which the expectations show clamped to 1.0. -5 is clamped to 0.0.
    const Case cases[] = { { "12a3", 0.012f }, { "1500", 1.0f }, { "-5", 0.0f } };
    for (const auto& c : cases)
    {
        field.setText(c.text);
        EXPECT_NEAR(field.getValue(), c.value, 1e-6f) << c.text;
        EXPECT_NEAR(value(CorvaneParam::DelayAmountL), c.value, 1e-6f) << c.text;
    }
    // 0.0125 is 12.5 on the integer scale, which is shown as "13".
    field.setValue(0.0125f, false);
    EXPECT_EQ(field.getText(), "13");

    TaJuceTextEdit decimal("decimal");
    decimal.limitTextInput(TaJuceTextEdit::eLimitDecimal, 0);
    decimal.setHardWiredParam(CorvaneParam::DelayAmountR, &editor);
    decimal.setText("0.25");
    EXPECT_FLOAT_EQ(decimal.getValue(), 0.25f);
    // The filter leaves 3.14, which the expectation shows clamped to 1.0.
    decimal.setText("3.14.15");
    EXPECT_FLOAT_EQ(decimal.getValue(), 1.0f);
}

TEST_F(TextEditTest, AFieldTooNarrowShowsTheStartOfItsTextWithDots)
{
    field.setSize(40, 16);
    field.setText("A rather long group name");
    // Too narrow for the text: the display keeps a leading part of the text plus "...", and fits
    // within 40 px.
    EXPECT_TRUE(field.m_strTextToDisplay.endsWith("..."));
    EXPECT_TRUE(juce::String("A rather long group name").startsWith(field.m_strTextToDisplay.dropLastCharacters(3)));
    EXPECT_LE(canvas.m_pFont14->getStringWidth(field.m_strTextToDisplay), 40);
    // Widening the field restores the full text.
    field.setSize(400, 16);
    EXPECT_EQ(field.m_strTextToDisplay, "A rather long group name");
}

TEST_F(TextEditTest, ReleasingTheTypingBoxSetsTheTextAndTellsTheListenersEvenUnchanged)
{
    ListenerSpy spy;
    field.addListener(&spy);
    field.setText("Group 1");
    field.activateModalTextEditor(field.getText());
    EXPECT_EQ(field.m_modalTextEditor.getText(), "Group 1");
    // Deactivating with the text unchanged still sets it and notifies the listener once.
    field.m_modalTextEditor.deactivate();
    EXPECT_EQ(field.getText(), "Group 1");
    EXPECT_EQ(spy.events.size(), 1u);

    field.activateModalTextEditor(field.getText());
    field.m_modalTextEditor.setText("Drums", true);
    // Escape leaves the field's text as it was before the box opened.
    field.m_modalTextEditor.textEditorEscapeKeyPressed(field.m_modalTextEditor);
    EXPECT_EQ(field.getText(), "Group 1");

    field.activateModalTextEditor(field.getText());
    field.m_modalTextEditor.setText("Drums", true);
    field.m_modalTextEditor.textEditorReturnKeyPressed(field.m_modalTextEditor);
    EXPECT_EQ(field.getText(), "Drums");
    EXPECT_EQ(spy.events.size(), 3u);
}

TEST_F(TextEditTest, OwnListenersHearTheTypingBoxLastRegisteredFirst)
{
    RemovingListener first, second;
    first.name = "first";
    second.name = "second";
    // second is registered last, so it is called first. It removes first during the same
    // notification, so first is never called.
    second.removeOther = &first; // removed while the walk runs: not called
    field.addTextEditListener(&first);
    field.addTextEditListener(&second);
    field.m_modalTextEditor.setText("x", true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50); // the box tells of changes asynchronously
    ASSERT_FALSE(second.seen.isEmpty());
    EXPECT_EQ(second.seen[0], "second:x");
    EXPECT_TRUE(first.seen.isEmpty());
}

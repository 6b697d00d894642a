// The modal typing box's entry rules, driven by direct calls without a
// display; its real window, focus and keys are covered by the window tests.

#include "framework/controls/ModalTextEditor.h"
#include "support/ScopedNoDisplay.h"

#include <gtest/gtest.h>

namespace
{
struct RecordingUser : ModalTextEditorUser
{
    void applyModalTextEditorSettings() override { ++applied; }
    void releaseModalTextEditor(const juce::String& text) override { released.add(text); }
    int applied = 0;
    juce::StringArray released;
};

struct ModalTextEditorTest : ::testing::Test
{
    ScopedNoDisplay noDisplay;
    juce::ScopedJuceInitialiser_GUI juce;
    RecordingUser user;
    ModalTextEditor& editor = user.m_modalTextEditor;

    static inline juce::int64 s_nNowMs = 0;
    static juce::int64 now() { return s_nNowMs; }
    ModalTextEditorTest() { s_nNowMs = 100000; ModalTextEditor::setClock(now); }
    ~ModalTextEditorTest() override { ModalTextEditor::setClock(nullptr); }

    // As the first timer tick leaves it, without putting a window up.
    void start(const juce::String& text)
    {
        user.activateModalTextEditor(text);
        editor.m_bActivated = true;
    }
};
} // namespace

TEST_F(ModalTextEditorTest, AFocusLossInTheFirstHalfSecondKeepsTheEntryAndItsWatch)
{
    start("12");
    EXPECT_EQ(user.applied, 1);
    s_nNowMs += 499;
    editor.focusLost(juce::Component::focusChangedDirectly);
    EXPECT_TRUE(editor.isEntryRunning());
    EXPECT_TRUE(editor.isTimerRunning()); // a later loss of focus still closes it
    EXPECT_TRUE(user.released.isEmpty());

    s_nNowMs += 1;
    editor.focusLost(juce::Component::focusChangedDirectly);
    EXPECT_FALSE(editor.isEntryRunning());
    EXPECT_FALSE(editor.isTimerRunning());
    EXPECT_EQ(user.released, juce::StringArray { "12" });

    editor.deactivate(); // twice: nobody gets the text again
    EXPECT_EQ(user.released.size(), 1);
}

TEST_F(ModalTextEditorTest, ReturnEscapeAndAClickOutsideCloseAtOnce)
{
    struct Case { const char* what; std::function<void()> act; const char* released; };
    const Case cases[] = {
        { "return", [&] { editor.textEditorReturnKeyPressed(editor); }, "typed" },
        { "escape", [&] { editor.textEditorEscapeKeyPressed(editor); }, "start" },
        { "click outside", [&] { editor.inputAttemptWhenModal(); }, "typed" },
    };
    for (const auto& c : cases)
    {
        user.released.clear();
        start("start");
        editor.setText("typed", true);
        s_nNowMs += 10; // well within the first half second
        c.act();
        EXPECT_FALSE(editor.isEntryRunning()) << c.what;
        EXPECT_EQ(user.released, juce::StringArray { c.released }) << c.what;
    }
}

TEST_F(ModalTextEditorTest, ActivatingAgainRestartsWithoutReleasingAndDestructionReleasesNothing)
{
    start("first");
    s_nNowMs += 1000;
    start("second");
    EXPECT_TRUE(user.released.isEmpty());
    EXPECT_EQ(editor.m_strOriginalText, "second");
    editor.focusLost(juce::Component::focusChangedDirectly); // a fresh grace period
    EXPECT_TRUE(editor.isEntryRunning());
    editor.textEditorEscapeKeyPressed(editor);
    EXPECT_EQ(user.released, juce::StringArray { "second" });

    auto other = std::make_unique<RecordingUser>();
    other->activateModalTextEditor("gone");
    EXPECT_TRUE(other->m_modalTextEditor.isTimerRunning());
    other.reset(); // the window closed with the entry open: no callback into a dead user
}

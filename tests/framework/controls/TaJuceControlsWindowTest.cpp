// The selector's list and the modal typing box in a real window under Xvfb,
// driven through the X test extension as a user would.

#include "framework/controls/TaJuceDragControl.h"
#include "framework/controls/TaJuceSelectorControl.h"
#include "framework/controls/TaJuceTextEdit.h"
#include "product/CorvaneParameters.h"
#include "product/CorvaneProcessor.h"
#include "support/EditorWindowFixture.h"
#include "support/FrameGrabber.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

namespace
{
// Each test gets the editor window with a selector at (20, 10) and a text field at (160, 10), both
// on screen and drawing with the canvas's 14 font before the test body runs.
struct ControlsWindowTest : EditorWindowFixture
{
    ControlsWindowTest() : EditorWindowFixture(300, 320) {}

    // A reference into the fixture's editor, which the base class builds first; SetUp takes the
    // font for both controls from it.
    TaOglComponent& canvas = editor.m_oglComponent;
    FrameGrabber grabber { editor };
    XTestInput input;
    TaJuceSelectorControl selector { "sel" };
    TaJuceTextEdit field { "field" };

    void SetUp() override
    {
        // Every test drives the window through the X test extension, so without it SetUp stops
        // here and the test body is skipped.
        ASSERT_TRUE(input.isAvailable());
        selector.setBounds(20, 10, 100, 16);
        juce::StringArray options;
        // Sixteen options, "Option 0" to "Option 15"; the first test needs rows 5 and 7 to exist.
        for (int i = 0; i < 16; ++i)
            options.add("Option " + juce::String(i));
        selector.setOptions(options, 0);
        editor.addAndMakeVisible(&selector);
        field.setBounds(160, 10, 100, 18);
        editor.addAndMakeVisible(&field);
        // Away from the screen's origin: pop-ups must follow the canvas, not the window's place.
        editor.addToDesktop(0);
        // With the window at (70, 50), the list is still expected at (20, 26) in canvas pixels:
        // the selector's left edge, and its bottom edge at 10 + 16.
        editor.setTopLeftPosition(70, 50);
        editor.setVisible(true);
        // Three frames must have been drawn first, so the font swap below happens while drawing is
        // under way.
        ASSERT_TRUE(grabber.waitFrames(3));
        // Frames are running: fonts change under the text lock they draw with.
        for (TaJuceOglFontUser* user : { static_cast<TaJuceOglFontUser*>(&selector), static_cast<TaJuceOglFontUser*>(&field) })
        {
            const juce::ScopedLock sl(user->m_csText);
            user->m_pFont = canvas.m_pFont14.get();
        }
        field.fontChanged();
    }

    // Polls the condition through the frame grabber with a limit of 5000; callers wrap it in
    // ASSERT_TRUE so a condition that never holds ends the test.
    static bool waitUntil(const std::function<bool()>& done) { return FrameGrabber::waitUntil(done, 5000); }
    // Maps a point in a component's own coordinates to the screen, where the X test clicks land.
    juce::Point<int> screenPoint(juce::Component& c, juce::Point<int> local) { return c.localPointToGlobal(local); }
    // The parameter that both the selector and the field are wired to in the first two tests.
    float param() { return processor.getParam(CorvaneParam::DelayAmountL).value; }
};
} // namespace

TEST_F(ControlsWindowTest, TheSelectorsListOpensAndClosesWithTheMouse)
{
    selector.setHardWiredParam(CorvaneParam::DelayAmountL, &editor);
    // Value 0.005 is expected to mark row 5, and a click on row 7 gives 0.007: in this wiring each
    // option is a thousandth.
    selector.setValue(0.005f, false);

    input.click(selector.getScreenBounds().getCentre());
    // The click travels through the X server, so the test waits for the atomic flag rather than
    // reading state at once.
    ASSERT_TRUE(waitUntil([&] { return selector.m_bMenuOpen.load(); }));
    auto& list = selector.m_Popup;
    EXPECT_EQ(list.getBounds().getPosition(), juce::Point<int>(20, 26)); // just below, in canvas pixels
    // Row height as the list reports it; every row position below is derived from it.
    const int rh = list.m_nRowHeight.load();

    // The current option's row is marked in the drawn list.
    auto frame = grabber.grab();
    // x 118 is 98 px into the list from its left edge at 20; y is the middle of row 5, e.g. 26 +
    // 80 + 8 = 114 if rows are 16 px high.
    const juce::Point<int> row5Edge(20 + 98, 26 + 5 * rh + rh / 2);
    EXPECT_TRUE(coloursNear(frame.at(row5Edge.x, row5Edge.y), list.m_colSelectedRow, 4));

    // A list-local point at the middle of row 7, converted to the screen so the click lands there
    // wherever the window sits.
    input.click(screenPoint(list, { 50, 7 * rh + rh / 2 }));
    ASSERT_TRUE(waitUntil([&] { return ! selector.m_bMenuOpen.load(); }));
    EXPECT_FLOAT_EQ(selector.getValue(), 0.007f);
    EXPECT_NEAR(param(), 0.007f, 1e-6f);
    frame = grabber.grab();
    // The same pixel no longer shows the marked-row colour once the list has closed on the new
    // choice.
    EXPECT_FALSE(coloursNear(frame.at(row5Edge.x, row5Edge.y), list.m_colSelectedRow, 4));

    // A click on the darkened area closes it again without a choice.
    input.click(selector.getScreenBounds().getCentre());
    ASSERT_TRUE(waitUntil([&] { return selector.m_bMenuOpen.load(); }));
    // Editor-local (280, 300) lies inside the 300 x 320 editor, well below and to the right of the
    // list that starts at (20, 26).
    input.click(screenPoint(editor, { 280, 300 }));
    ASSERT_TRUE(waitUntil([&] { return ! selector.m_bMenuOpen.load(); }));
    // Still the earlier choice: closing without a choice leaves the value alone.
    EXPECT_FLOAT_EQ(selector.getValue(), 0.007f);
}

TEST_F(ControlsWindowTest, TypedTextReachesTheParameterAndEscapeLeavesItUnchanged)
{
    // Only whole numbers are accepted by the field in this test.
    field.limitTextInput(TaJuceTextEdit::eLimitInteger, 0);
    field.setHardWiredParam(CorvaneParam::DelayAmountL, &editor);
    auto& box = field.m_modalTextEditor;

    input.click(field.getScreenBounds().getCentre());
    // Keys are sent only once the box is on the desktop and has the keyboard focus; keys sent
    // earlier could reach another window.
    ASSERT_TRUE(waitUntil([&] { return box.isOnDesktop() && box.hasKeyboardFocus(false); }));
    // The typing box sits exactly over the field on the screen.
    EXPECT_EQ(box.getScreenBounds(), field.getScreenBounds());
    input.type("42");
    input.pressKey("Return");
    ASSERT_TRUE(waitUntil([&] { return ! box.isEntryRunning(); }));
    EXPECT_FALSE(box.isOnDesktop());
    EXPECT_EQ(field.getText(), "42");
    // The typed 42 arrives at the parameter as 0.042 in this wiring.
    EXPECT_NEAR(param(), 0.042f, 1e-6f);

    input.click(field.getScreenBounds().getCentre());
    ASSERT_TRUE(waitUntil([&] { return box.isOnDesktop() && box.hasKeyboardFocus(false); }));
    input.type("7");
    // Escape is pressed only after the 7 has reached the box, so it cancels a real change instead
    // of racing the key.
    ASSERT_TRUE(waitUntil([&] { return box.getText().contains("7"); }));
    input.pressKey("Escape");
    ASSERT_TRUE(waitUntil([&] { return ! box.isEntryRunning(); }));
    EXPECT_EQ(field.getText(), "42");
    // Text and parameter both still hold the 42 from the first entry.
    EXPECT_NEAR(param(), 0.042f, 1e-6f);
}

TEST_F(ControlsWindowTest, ADoubleClickOnADragControlTypesAValueInOneGesture)
{
    // A local control, added to the editor and taken out again at the end so the canvas keeps no
    // pointer to it once it is destroyed.
    TaJuceDragControl drag("delay");
    drag.setBounds(160, 60, 60, 20);
    drag.m_bTextMode = true;
    drag.m_bTypingDisabled = false;
    drag.m_strText = "0"; // typing goes after it: "05"
    // Divides by ten: after typing, the box holds "05", which gives 0.5.
    drag.setTextConversionFn([](const juce::String& t) { return t.getFloatValue() / 10.0f; });
    editor.addAndMakeVisible(&drag);
    drag.setHardWiredParam(CorvaneParam::DelayAmountR, &editor);
    auto& box = drag.m_modalTextEditor;

    const auto centre = drag.getScreenBounds().getCentre();
    input.click(centre);
    // Two clicks at the same point in quick succession form the double click that opens the box.
    input.click(centre);
    ASSERT_TRUE(waitUntil([&] { return box.isOnDesktop() && box.hasKeyboardFocus(false); }));
    EXPECT_TRUE(drag.m_bEditing); // the release of the second click left the edit open
    input.type("5");
    input.pressKey("Return");
    ASSERT_TRUE(waitUntil([&] { return ! box.isEntryRunning(); }));
    EXPECT_FALSE(drag.m_bEditing);
    // The typed value was set inside a gesture that has also been ended.
    EXPECT_FALSE(processor.getParam(CorvaneParam::DelayAmountR).gestureActive);
    EXPECT_NEAR(processor.getParam(CorvaneParam::DelayAmountR).value, 0.5f, 1e-6f);
    editor.changeComponentTree([&] { canvas.removeChildComponent(&drag); });
}

namespace
{
// Fake time in milliseconds, read through testClock once it is installed with setClock.
juce::int64 s_nClockMs = 0;
juce::int64 testClock() { return s_nClockMs; }
} // namespace

TEST_F(ControlsWindowTest, AFocusLossRightAfterOpeningIsTakenBackAndALaterOneCloses)
{
    s_nClockMs = 1000;
    // From here the box reads its time from s_nClockMs, so the test moves time by hand.
    ModalTextEditor::setClock(testClock);
    auto& box = field.m_modalTextEditor;
    field.setText("Drums");

    input.click(field.getScreenBounds().getCentre());
    ASSERT_TRUE(waitUntil([&] { return box.isOnDesktop() && box.hasKeyboardFocus(false); }));
    // A point 60 px below the editor's centre, for another window to take the focus.
    const auto elsewhere = editor.getScreenBounds().getCentre() + juce::Point<int>(0, 60);

    s_nClockMs += 100; // still settling: the box takes the focus back and stays
    input.focusWindowAt(elsewhere);
    // The box's own window has the focus again after the loss.
    ASSERT_TRUE(waitUntil([&] { return box.getPeer() != nullptr && box.getPeer()->isFocused(); }));
    EXPECT_TRUE(box.isEntryRunning());
    // The timer is still running while the entry stays open.
    EXPECT_TRUE(box.isTimerRunning());

    // Now 600 ms after opening, the same focus loss is no longer taken back.
    s_nClockMs += 500; // the user has left it now
    input.focusWindowAt(elsewhere);
    ASSERT_TRUE(waitUntil([&] { return ! box.isEntryRunning(); }));
    EXPECT_FALSE(box.isOnDesktop());
    // Nothing was typed, and the field still shows Drums after the box closes.
    EXPECT_EQ(field.getText(), "Drums");
    // Removes the fake clock so it does not affect later tests.
    ModalTextEditor::setClock(nullptr);
}

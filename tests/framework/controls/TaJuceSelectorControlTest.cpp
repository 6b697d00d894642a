// The drop-down selector and its list, driven by direct mouse calls on an
// editor without a display.

#include "framework/controls/TaJuceSelectorControl.h"
#include "product/CorvaneParameters.h"
#include "support/ControlTestFixture.h"
#include "support/SyntheticMouse.h"

namespace
{
struct SelectorTest : ControlTestFixture
{
    TaJuceSelectorControl selector { "sel" };

    // Sixteen options, "Option 0" to "Option 15", at offset 0. The canvas font is set because the
    // test further down expects a selector without a font not to open its list.
    void SetUp() override
    {
        ControlTestFixture::SetUp();
        editor.addAndMakeVisible(&selector);
        selector.setBounds(20, 10, 80, 16);
        selector.m_pFont = canvas.m_pFont14.get();
        juce::StringArray options;
        for (int i = 0; i < 16; ++i)
            options.add("Option " + juce::String(i));
        selector.setOptions(options, 0);
    }

    // The row height the list is expected to use: the font's line height plus 2. The list's height
    // is checked against this times the number of options.
    int rowHeight() const { return canvas.m_pFont14->getLineHeight() + 2; }
    bool isOnCanvasTop(juce::Component& c) const
    {
        // JUCE's last child is the frontmost, so this tests whether c is drawn above everything
        // else on the canvas.
        return canvas.getChildComponent(canvas.getNumChildComponents() - 1) == &c;
    }
};
} // namespace

TEST_F(SelectorTest, ValueChoosesTheOptionShownAndMarkedInTheList)
{
    struct Case { int offset; float value; int index; const char* text; };
    // The cases fit one option per 0.001 of value, minus the offset. 0.005 gives 5. With offset 1,
    // 0.001 gives 0. With offset 3, 0.001 gives 1 - 3 = -2. Indices outside the options give empty
    // text.
    const Case cases[] = {
        { 0, 0.005f, 5, "Option 5" },
        { 1, 0.001f, 0, "Option 0" },
        { 0, 0.0f, 0, "Option 0" },
        { 0, 0.5f, 500, "" }, // beyond the options: empty text
        { 3, 0.001f, -2, "" },
    };
    for (const auto& c : cases)
    {
        // Setting the same options again only changes the offset.
        selector.setOptions(selector.m_arrstrOptions, c.offset);
        selector.setValue(c.value, false);
        EXPECT_EQ(selector.getCurrentOptionIndex(), c.index) << c.value;
        EXPECT_EQ(selector.getCurrentOptionString(), juce::String(c.text)) << c.value;
    }
    // The prefix is prepended to the display text. With m_bShowNoSelectionText set, the index
    // reads -1 and the text becomes prefix plus m_strNoSelectionText.
    selector.m_strPrefix = "Group ";
    selector.setOptions(selector.m_arrstrOptions, 0);
    selector.setValue(0.002f, false);
    EXPECT_EQ(selector.getCurrentDisplayText(), "Group Option 2");
    selector.m_bShowNoSelectionText = true;
    selector.m_strNoSelectionText = "none";
    EXPECT_EQ(selector.getCurrentOptionIndex(), -1);
    EXPECT_EQ(selector.getCurrentDisplayText(), "Group none");
}

TEST_F(SelectorTest, ChoosingARowSetsItsValueClosesTheListAndEndsTheEdit)
{
    // Binds the selector to a parameter through the editor, so choosing a row also writes the
    // parameter.
    selector.setHardWiredParam(CorvaneParam::DelayAmountL, &editor);
    ListenerSpy spy;
    selector.addListener(&spy);
    selector.setValue(0.005f, false);

    syntheticClick(selector);
    ASSERT_TRUE(selector.m_bMenuOpen.load());
    EXPECT_TRUE(isOnCanvasTop(selector.m_Popup));
    // The darkened background sits just below the list, so a click outside the list lands on it.
    EXPECT_EQ(canvas.getChildComponent(canvas.getNumChildComponents() - 2), &selector.m_btnPopupBackground);
    EXPECT_TRUE(selector.m_Popup.isVisible());
    EXPECT_EQ(selector.m_Popup.getHeight(), 16 * rowHeight());

    // Two pixels into row 7, so the point lies inside that row and not on its border.
    const juce::Point<int> row7(5, 7 * rowHeight() + 2);
    selector.m_Popup.mouseMove(syntheticMouseEvent(selector.m_Popup, row7));
    EXPECT_EQ(selector.m_Popup.m_nHoverRow.load(), 7);
    selector.m_Popup.mouseDown(syntheticMouseEvent(selector.m_Popup, row7));

    // Row 7 at offset 0 maps to 7 * 0.001.
    EXPECT_FLOAT_EQ(selector.getValue(), 0.007f);
    EXPECT_NEAR(value(CorvaneParam::DelayAmountL), 0.007f, 1e-6f); // through the editor base
    EXPECT_FALSE(selector.m_bMenuOpen.load());
    EXPECT_FALSE(selector.m_Popup.isVisible());
    EXPECT_FALSE(selector.m_btnPopupBackground.isVisible());
    // A single start/end pair is expected around the chosen value.
    EXPECT_EQ(spy.events, (std::vector<std::string> { "start", "value 0.007", "end" }));

    // Opening again puts both back on top, above a component added meanwhile.
    TaOglChildComponent later("later");
    editor.addAndMakeVisible(&later);
    syntheticClick(selector);
    EXPECT_TRUE(isOnCanvasTop(selector.m_Popup));
    editor.changeComponentTree([&] { canvas.removeChildComponent(&later); });
}

TEST_F(SelectorTest, AClickOnTheDarkenedAreaClosesWithoutAChoiceAndUnselectableRowsDoNothing)
{
    ListenerSpy spy;
    selector.addListener(&spy);
    selector.setValue(0.003f, false);
    syntheticClick(selector);
    ASSERT_TRUE(selector.m_bMenuOpen.load());

    // Row 2 is marked unselectable. A press on it (2 rows + 1 px down) leaves the list open and
    // the value unchanged.
    selector.m_arrbUnselectable.set(2, true);
    const juce::Point<int> row2(5, 2 * rowHeight() + 1);
    selector.m_Popup.mouseDown(syntheticMouseEvent(selector.m_Popup, row2));
    EXPECT_TRUE(selector.m_bMenuOpen.load());
    EXPECT_FLOAT_EQ(selector.getValue(), 0.003f);

    syntheticClick(selector.m_btnPopupBackground);
    EXPECT_FALSE(selector.m_bMenuOpen.load());
    EXPECT_FALSE(selector.m_Popup.isVisible());
    EXPECT_FLOAT_EQ(selector.getValue(), 0.003f);
    // Closing without a choice still ends the edit it started, and reports no value.
    EXPECT_EQ(spy.events, (std::vector<std::string> { "start", "end" }));
}

TEST_F(SelectorTest, TheListIsPlacedInTheCanvasCoordinatesBelowAboveOrCentred)
{
    // The editor's place in its parent must not move the list.
    juce::Component parent;
    // The editor is moved inside a parent. The list is placed in canvas coordinates, so this
    // offset must not show in its bounds.
    parent.setBounds(0, 0, 400, 400);
    parent.addChildComponent(editor);
    editor.setTopLeftPosition(137, 91);
    const int rh = rowHeight();

    struct Case { int y; int options; int expectedY; const char* what; };
    // The control is 16 px high. At y 10 its bottom is 26, and the list starts there. At y 90 the
    // bottom is 106, and the list ends there. With 16 options at y 50, the list is centred on the
    // bottom edge 66, so its top is 66 - 8 rows.
    const Case cases[] = {
        { 10, 3, 26, "fits below" },
        { 90, 3, 106 - 3 * rh, "no room below: ends at the control's bottom" },
        { 50, 16, 66 - 8 * rh, "no room either way: centred on the bottom edge" },
    };
    for (const auto& c : cases)
    {
        juce::StringArray options;
        for (int i = 0; i < c.options; ++i)
            options.add(juce::String(i));
        selector.setOptions(options, 0);
        selector.setTopLeftPosition(20, c.y);
        selector.openDropDownMenu();
        EXPECT_EQ(selector.m_Popup.getBounds(), juce::Rectangle<int>(20, c.expectedY, 80, c.options * rh)) << c.what;
        EXPECT_EQ(selector.m_btnPopupBackground.getBounds(), canvas.getLocalBounds()) << c.what;
        // Closes the list through the background before the next case reopens it.
        syntheticClick(selector.m_btnPopupBackground);
    }
    parent.removeChildComponent(&editor);
}

TEST_F(SelectorTest, DrawsTheTriangleOnlyUnderThePointerWhileClosed)
{
    auto polygons = [&] {
        gl.calls.clear();
        selector.render(0);
        // Counts the recorded polygon begins, one per drawn triangle.
        return std::count_if(gl.calls.begin(), gl.calls.end(), [](const std::string& c) { return c == "begin " + std::to_string(juce::gl::GL_POLYGON); });
    };
    EXPECT_EQ(polygons(), 0);
    // m_bGlowRising stands for the pointer being over the control.
    selector.m_bGlowRising = true; // the pointer is over it
    EXPECT_EQ(polygons(), 1);
    syntheticClick(selector);
    ASSERT_TRUE(selector.m_bMenuOpen.load());
    EXPECT_EQ(polygons(), 0);

    // Without a font the list cannot open.
    TaJuceSelectorControl bare("bare");
    editor.addAndMakeVisible(&bare);
    bare.setOptions({ "a", "b" }, 0);
    syntheticClick(bare);
    EXPECT_FALSE(bare.m_bMenuOpen.load());
    bare.setSize(50, 16);
    // The bare control needs a size before it renders. Its first frame picks the default font,
    // after which a click opens the list.
    bare.render(0); // its first frame chooses the default font
    syntheticClick(bare);
    EXPECT_TRUE(bare.m_bMenuOpen.load());
    syntheticClick(bare.m_btnPopupBackground);
    // After opening, the bare control's list and background are canvas children too, so all three
    // are removed.
    editor.changeComponentTree([&] {
        canvas.removeChildComponent(&bare);
        canvas.removeChildComponent(&bare.m_Popup);
        canvas.removeChildComponent(&bare.m_btnPopupBackground);
    });
}

TEST_F(SelectorTest, DragModeStepsThroughOptionsAndAClickOpensTheList)
{
    selector.m_bDragMode = true;
    selector.setValue(0.004f, false);
    selector.mouseDown(syntheticMouseEvent(selector, { 10, 8 }));
    EXPECT_FALSE(selector.m_bMenuOpen.load());
    // Dragging 25 px up from the press moves 0.004 to 0.006. Dragging up raises the value.
    selector.mouseDrag(syntheticDragEvent(selector, { 10, 8 }, { 10, -17 })); // 25 px up: two options
    EXPECT_FLOAT_EQ(selector.getValue(), 0.006f);
    selector.mouseDrag(syntheticDragEvent(selector, { 10, 8 }, { 10, 400 }));
    EXPECT_FLOAT_EQ(selector.getValue(), 0.0f); // clamped to the first option
    // Releasing after a drag does not open the list. A plain click afterwards does, even in drag
    // mode.
    selector.mouseUp(syntheticDragEvent(selector, { 10, 8 }, { 10, 400 }));
    EXPECT_FALSE(selector.m_bMenuOpen.load());

    syntheticClick(selector);
    EXPECT_TRUE(selector.m_bMenuOpen.load());
}

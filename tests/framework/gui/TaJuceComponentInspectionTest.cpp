// The component-tree helpers of the diagnostics: the tree dump and its marks,
// the components under the mouse with their outlines, and the grid list.

#include "framework/gui/TaJuceComponentInspection.h"
#include "framework/gui/TaOglChildComponent.h"
#include "product/CorvaneProcessor.h"
#include "support/DiagnosticsTestSupport.h"
#include "support/RecordingOglFunctions.h"
#include "support/ScopedNoDisplay.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
using namespace TaJuceComponentInspection;

// A 2 x 2 grid of 10-pixel cells with a gap of 2 pixels.
struct FakeGrid : TaOglChildComponent, TaJuceGridInspection
{
    // Passes the name to the base so the tree dump and the grid list show it, as "grid", "outer"
    // and "hidden", while an empty name shows as "[no name]".
    explicit FakeGrid(const juce::String& name) : TaOglChildComponent(name) {}

    juce::String getTypeName() const override { return "FakeGrid"; }
    int getNumColumns() const override { return 2; }
    int getNumRows() const override { return 2; }
    int getColumnWidth(int) const override { return 10; }
    // Column 0 wants 10 pixels and column 1 wants 0; the dump prints each column as index, width,
    // desired width, so this yields "[0:10,10]" and "[1:10,0,...]".
    int getDesiredColumnWidth(int column) const override { return column == 0 ? 10 : 0; }
    void getColumnLimits(int column, int& min, int& max) const override
    {
        // Column 1 gets limits 5 and 50, printed after its widths as "5 to 50"; column 0 gets -1
        // for both, and the dump prints no limits for it.
        min = column == 1 ? 5 : -1;
        max = column == 1 ? 50 : -1;
    }
    int getRowHeight(int) const override { return 10; }
    int getDesiredRowHeight(int) const override { return 10; }
    void getRowLimits(int, int& min, int& max) const override { min = max = -1; }
    // Cell origins step by 12 for a 10-pixel cell, so columns cover x 0..10 and 12..22 and the
    // 22-pixel grid leaves a 2-pixel gap between them; for example (15, 3) falls in column 1, row
    // 0.
    juce::Rectangle<int> getCellBounds(int column, int row) const override { return { column * 12, row * 12, 10, 10 }; }
    // Searches the four cells row by row, writing the indices through the references; a point in a
    // gap or outside returns false with both indices left at 2.
    bool findCell(juce::Point<int> p, int& column, int& row) const override
    {
        for (row = 0; row < 2; ++row)
            for (column = 0; column < 2; ++column)
                if (getCellBounds(column, row).contains(p))
                    return true;
        return false;
    }
    // Records the flag so the tests can see whether the grid overlay switched debug drawing on for
    // this grid.
    void setDrawDebug(bool shouldDraw) override { m_bDrawDebug = shouldDraw; }

    bool m_bDrawDebug = false;
};

// Members are built in declaration order: the display guard and the JUCE GUI initialiser come
// before any component, and the editor comes last because it takes the processor's address; it is
// destroyed first.
struct InspectionTest : ::testing::Test
{
    ScopedNoDisplay noDisplay;
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    FakeDiagnosticsInput input;
    CorvaneProcessor processor;
    RecordingOglFunctions gl;
    DiagnosticsTestEditor editor { &processor, 300, 200 };

    void SetUp() override
    {
        // Sends the canvas's OpenGL calls to the recorder, which logs them as strings such as
        // "color r g b a" and "rect x1 y1 x2 y2" for the tests to search.
        editor.m_oglComponent.setOglFunctions(&gl);
        editor.setVisible(true);
    }

    // Builds the recorder's colour string from the 0-255 components and counts exact matches, so a
    // colour set twice counts 2 and one with another alpha counts 0.
    int countColour(juce::Colour c) const
    {
        const auto wanted = "color " + std::to_string(c.getRed()) + " " + std::to_string(c.getGreen()) + " "
                            + std::to_string(c.getBlue()) + " " + std::to_string(c.getAlpha());
        int n = 0;
        for (const auto& call : gl.calls)
            n += call == wanted ? 1 : 0;
        return n;
    }
};

TEST_F(InspectionTest, TheTreeDumpMarksEmptyVisibleComponentsNamelessOnesAndGrids)
{
    juce::Component root("root"), empty("empty"), nameless, hidden("hidden");
    FakeGrid grid("grid");
    root.setBounds(5, 6, 100, 80);
    root.setVisible(true);
    // A visible component with zero width gets the "!" mark at the start of its line in the dump.
    empty.setBounds(1, 2, 0, 10);
    nameless.setBounds(3, 4, 20, 20);
    grid.setBounds(10, 10, 22, 22);
    hidden.setBounds(2, 2, 0, 0); // zero size, but hidden: no mark
    for (auto* c : { &empty, &nameless })
        root.addAndMakeVisible(c);
    root.addAndMakeVisible(grid);
    nameless.addChildComponent(hidden);

    // Global bounds in the dump add each parent's offset: empty sits at root (5,6) plus (1,2),
    // which gives [6,8], and its 10-pixel height ends it at [6,18].
    const auto lines = describeComponentTree(&root, {}, true, {});
    // A child that has siblings after it is drawn with "|--" and the last one with "+--"; a grid's
    // line is followed by its column and row summaries, joined with "\r\n".
    const juce::StringArray expected {
        " root [5,6]-[105,86], local (5,6,100,80)",
        "!     |-- empty [6,8]-[6,18], local (1,2,0,10)",
        "      |-- [no name] [8,10]-[28,30], local (3,4,20,20)",
        "      |    +-- hidden<invisible> [10,12]-[10,12], local (2,2,0,0)",
        "      +-- grid[FakeGrid] [15,16]-[37,38], local (10,10,22,22)",
        "            Columns (2): [0:10,10][1:10,0,5 to 50]\r\n            Rows (2): [0:10,10][1:10,10]",
    };
    // Both sides are joined into one string, so a failure shows the whole tree at once.
    EXPECT_EQ(lines.joinIntoString("\n"), expected.joinIntoString("\n"));
}

TEST_F(InspectionTest, ComponentsUnderAPointIncludeHiddenOnesChildrenFirst)
{
    juce::Component outer("outer"), inner("inner"), hidden("hidden"), elsewhere("elsewhere");
    outer.setBounds(0, 0, 100, 100);
    outer.setVisible(true);
    inner.setBounds(10, 10, 50, 50);
    // Inside inner at (10,10), hidden covers 15..25 on both axes, so it contains (20,20);
    // elsewhere at 70..80 does not.
    hidden.setBounds(5, 5, 10, 10);
    elsewhere.setBounds(70, 70, 10, 10);
    outer.addAndMakeVisible(inner);
    outer.addAndMakeVisible(elsewhere);
    inner.addChildComponent(hidden);

    juce::Array<juce::Component*> under;
    // The list fills innermost first, and hidden children are included.
    TaJuceEditorBase::addComponentsUnder(under, &outer, { 20, 20 });
    EXPECT_EQ(under, juce::Array<juce::Component*>({ &hidden, &inner, &outer }));

    // JUCE's own search stops at the visible inner component; ours finds the hidden one.
    EXPECT_EQ(outer.getComponentAt(20, 20), &inner);
    EXPECT_EQ(getAnyComponentAt(&outer, { 20, 20 }), &hidden);
    // (120,20) lies outside outer's 100 pixels, so nothing is found.
    EXPECT_EQ(getAnyComponentAt(&outer, { 120, 20 }), nullptr);
}

TEST_F(InspectionTest, TheDescriptionOfAComponentSaysWhatAUserCannotSee)
{
    // An empty name and no call to setVisible give a line that opens with "  [hidden]" and has no
    // name before it.
    TaOglChildComponent drawn("");
    drawn.setBounds(4, 5, 6, 7);
    drawn.setEnabled(false);
    const auto text = getStringOfComponent(&drawn, {});
    EXPECT_TRUE(text.startsWith("  [hidden][disabled](TYPE NAME NOT SET)[no editor] (0x")) << text;
    EXPECT_TRUE(text.endsWith(") Position: 4, 5 Size: 6, 7")) << text;
    // Takes the text between "(0x" and the next ")"; 16 hex digits means the address is printed at
    // 64-bit width.
    const auto address = text.fromFirstOccurrenceOf("(0x", false, false).upToFirstOccurrenceOf(")", false, false);
    EXPECT_EQ(address.length(), 16);
    // The printed address must equal that of the juce::Component base, so the pointer is cast to
    // that type before the comparison.
    EXPECT_EQ((juce::pointer_sized_int) address.getHexValue64(), (juce::pointer_sized_int) static_cast<juce::Component*>(&drawn));

    FakeGrid grid("grid");
    grid.setBounds(0, 0, 22, 22);
    // Once the grid is in the editor, its line reports the cell under the point: (15,3) lies in
    // column 1, row 0, which prints as "[1,0]".
    editor.addAndMakeVisible(&grid);
    EXPECT_TRUE(getStringOfComponent(&grid, { 15, 3 }).contains(" [1,0] Position: 0, 0"));
}

TEST_F(InspectionTest, TheMouseOverlayOutlinesTheSixteenInnermostComponents)
{
    // A chain of 20 nested components, each 1 pixel in from its parent.
    juce::OwnedArray<TaOglChildComponent> chain;
    juce::Component* parent = &editor.m_oglComponent;
    for (int i = 0; i < 20; ++i)
    {
        auto* c = chain.add(new TaOglChildComponent("c" + juce::String(i)));
        // Each child sits 1 pixel in from its parent and is 2 pixels smaller, so c19 is 62 pixels
        // square and (30,30) lies inside every link of the chain.
        c->setBounds(1, 1, 100 - 2 * i, 100 - 2 * i);
        parent->addAndMakeVisible(c);
        parent = c;
    }
    input.setMouse(30, 30);
    juce::StringArray lines;
    renderComponentsUnderMouse(editor, 1, lines);

    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "Mouse: (30, 30)");
    EXPECT_EQ(lines[1], "Mouse Over:");
    EXPECT_TRUE(lines[2].startsWith("  c19[no editor] (0x")) << lines[2];
    // The chain: 20 nested, the canvas, the editor; then the second list.
    EXPECT_EQ(lines[2 + 22], "Components directly under the mouse:");
    for (int k = 0; k < 16; ++k)
    {
        // The k-th innermost outline has red 255 - 16k and green 16k: k = 0 is pure red and k = 15
        // is (15, 240, 0), and each colour must be set exactly once.
        const auto v = (juce::uint8) (255 - 16 * k);
        EXPECT_EQ(countColour(juce::Colour(v, (juce::uint8) (255 - v), (juce::uint8) 0)), 1) << k;
    }
    EXPECT_EQ(countColour(juce::Colour((juce::uint8) 0, 255, 0)), 0); // no 17th step

    // Outlines alone in state 2.
    lines.clear();
    // Clears the record so the counts below cover only the state-2 pass.
    gl.calls.clear();
    renderComponentsUnderMouse(editor, 2, lines);
    EXPECT_TRUE(lines.isEmpty());
    // In state 2 only outlines are drawn, and the innermost one is still set in pure red once.
    EXPECT_EQ(countColour(juce::Colours::red), 1);

    // Outside the window: the mouse line alone.
    input.setMouse(500, 30);
    // lines is still empty after state 2, so it holds only this call's output; x = 500 is past the
    // editor's 300-pixel width.
    renderComponentsUnderMouse(editor, 1, lines);
    EXPECT_EQ(lines, juce::StringArray("Mouse: (500, 30)"));
}

TEST_F(InspectionTest, TheGridListShowsTreeNamesAndBlinksTheGridUnderTheMouse)
{
    // outer holds nameless visibly and hidden as an invisible child, so the list has three entries
    // in tree order.
    FakeGrid outer("outer"), nameless(""), hidden("hidden");
    outer.setBounds(100, 100, 100, 80);
    nameless.setBounds(0, 40, 22, 22);
    hidden.setBounds(30, 40, 22, 22);
    editor.addAndMakeVisible(&outer);
    outer.addAndMakeVisible(nameless);
    outer.addChildComponent(hidden);

    juce::Array<GridInfo> infos;
    // hidden is outer's last child, so it alone of the two children has isLast set.
    generateGridInformation(infos, &editor, {}, true);
    ASSERT_EQ(infos.size(), 3);
    EXPECT_EQ(infos[0].grid, &outer);
    EXPECT_EQ(infos[1].grid, &nameless);
    EXPECT_FALSE(infos[1].isLast);
    EXPECT_TRUE(infos[2].isLast);

    // The mouse on the second line of the list, Shift held, in the first half second.
    input.setMouse(300 - 100, 10 + 12 + 5);
    input.setModifiers(juce::ModifierKeys::shiftModifier);
    // 10100 is 100 into its second, which is in the first half, so the blink colour is red; 10600
    // in the later pass is 600 in, so it is green.
    input.m_nTime = 10100;
    // Discards any earlier texts so that the next call returns only the overlay's labels.
    editor.takeTexts();
    renderGridOverlay(editor);
    const auto texts = editor.takeTexts();

    juce::StringArray labels;
    for (const auto& t : texts)
        labels.add(t.text);
    EXPECT_TRUE(labels.contains("outer"));
    EXPECT_TRUE(labels.contains("[no name]"));
    EXPECT_TRUE(labels.contains("hidden"));
    // A label that is missing gives transparentBlack, which fails every colour check below.
    auto colourOf = [&texts](const juce::String& text) {
        for (const auto& t : texts)
            if (t.text == text)
                return t.colour;
        return juce::Colours::transparentBlack;
    };
    EXPECT_EQ(colourOf("[no name]"), juce::Colours::yellow); // the line under the mouse
    EXPECT_EQ(colourOf("hidden"), juce::Colours::grey);
    EXPECT_EQ(colourOf("outer"), juce::Colours::white);
    EXPECT_TRUE(nameless.m_bDrawDebug);
    EXPECT_FALSE(outer.m_bDrawDebug);
    // Four cells, then the grid, outlined in the blink colour (4 edges each).
    const auto halfRed = "color 255 0 0 " + std::to_string(juce::Colours::red.withAlpha(0.5f).getAlpha());
    auto at = std::find(gl.calls.begin(), gl.calls.end(), halfRed);
    ASSERT_NE(at, gl.calls.end());
    // From the first half-red colour on, 4 cells plus the grid itself make 5 outlines of 4 edges
    // each, 20 rects in all.
    EXPECT_EQ(std::count_if(at, gl.calls.end(), [](const std::string& c) { return c.rfind("rect ", 0) == 0; }), 5 * 4)
        << "outlines only after the blink colour";
    EXPECT_EQ(countColour(juce::Colours::red), 1);

    // Half a second later the outlines are green; Command switches the debug drawing off.
    gl.calls.clear();
    input.m_nTime = 10600;
    input.setModifiers(juce::ModifierKeys::commandModifier);
    renderGridOverlay(editor);
    // The blink colour is set once at half alpha, as green in the later half of the second.
    EXPECT_EQ(countColour(juce::Colours::green.withAlpha(0.5f)), 1);
    EXPECT_EQ(countColour(juce::Colours::red.withAlpha(0.5f)), 0);
    EXPECT_FALSE(nameless.m_bDrawDebug);
    // The list box runs from 300 - 220 = 80 to the right edge, and it is 3 lines × 12 + 20 = 56
    // high.
    EXPECT_TRUE(std::find(gl.calls.begin(), gl.calls.end(), "rect 80 0 300 56") != gl.calls.end());
}
} // namespace

// The OpenGL grid seen through a recorder that stands in for OpenGL: which
// backgrounds a frame draws and where, the debug overlay's fills, the editor
// handed to what is placed in the grid, and the locks held by structural
// changes. No window or context is needed.

#include "framework/controls/TaJuceOglGridComponent.h"
#include "support/ControlTestFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// Counts its render calls, so a test can tell which components a frame drew.
struct Drawn : TaOglChildComponent
{
    explicit Drawn(const juce::String& name) : TaOglChildComponent(name) {}
    int renders = 0;
    void render(int) override { ++renders; }
};

struct OglGridTest : ControlTestFixture
{
    TaJuceOglGridComponent grid { "grid" };

    // The grid gets the editor and a 100 x 60 size. GL state and the call log are cleared, so each
    // test starts from an empty recording.
    void SetUp() override
    {
        ControlTestFixture::SetUp();
        grid.setEditor(&editor);
        grid.setSize(100, 60);
        canvas.oglStateReset();
        gl.calls.clear();
    }

    // Every filled rectangle with the colour it was filled in.
    std::vector<std::string> fills() const
    {
        // Pairs each rect call with the last colour call before it. For example, "color 0 255 255
        // 64" followed by "rect 1 1 49 29" gives "1 1 49 29 in 0 255 255 64". A rect drawn before
        // any colour gets an empty colour.
        std::vector<std::string> out;
        std::string colour;
        for (const auto& call : gl.calls)
        {
            if (call.rfind("color ", 0) == 0)
                colour = call.substr(6);
            else if (call.rfind("rect ", 0) == 0)
                out.push_back(call.substr(5) + " in " + colour);
        }
        return out;
    }
};

// Whether another thread finds the lock taken.
bool heldHere(juce::CriticalSection& lock)
{
    bool got = false;
    std::thread t([&] {
        got = lock.tryEnter();
        if (got)
            lock.exit();
    });
    t.join();
    return ! got;
}
} // namespace

TEST_F(OglGridTest, DrawsVisibleBackgroundsAtTheirPositionsAndSkipsHiddenOnes)
{
    Drawn background("background"), backgroundChild("background child"), cellBackground("cell"),
          cellBackgroundChild("cell child"), hiddenCellBackground("hidden cell");
    backgroundChild.setBounds(5, 6, 10, 10);
    background.addAndMakeVisible(backgroundChild);
    cellBackgroundChild.setBounds(1, 1, 2, 2);
    cellBackground.addAndMakeVisible(cellBackgroundChild);
    backgroundChild.setEditor(&editor);
    cellBackgroundChild.setEditor(&editor);

    // Two columns, with column 0 fixed at 20 px. Cell (1,0) gets a background that is expected to
    // be drawn. Cell (0,0) gets one whose last argument is false, and that one is expected never
    // to be drawn.
    grid.setGridSize(2, 1);
    grid.setColumnWidth(0, 20, true);
    grid.setGridBackground(&background, false, true);
    grid.setCellBackground(1, 0, &cellBackground, false, true);
    grid.setCellBackground(0, 0, &hiddenCellBackground, false, false);
    grid.setAutoRecalculation(true);

    grid.render(0);
    EXPECT_EQ(background.renders, 1);
    EXPECT_EQ(backgroundChild.renders, 1);
    EXPECT_EQ(cellBackground.renders, 1);
    // This child was placed and given the editor like the grid background's child, yet only the
    // grid background's child is drawn.
    EXPECT_EQ(cellBackgroundChild.renders, 0); // a cell background's children are not drawn
    EXPECT_EQ(hiddenCellBackground.renders, 0);
    // The grid background is at 0 0 and its child at its bounds, 5 6. The cell background is at
    // column 1's x, which is 20 because column 0 is fixed at 20 px.
    EXPECT_EQ(gl.named("translate"), (std::vector<std::string> { "translate 0 0 0", "translate 5 6 0", "translate 20 0 0" }));
    // Every matrix pushed during the frame is popped again.
    EXPECT_EQ(gl.named("pushMatrix").size(), gl.named("popMatrix").size());

    // Hiding the grid background skips it and its child. The cell background is still drawn.
    background.setVisible(false);
    grid.render(0);
    EXPECT_EQ(background.renders, 1);
    EXPECT_EQ(backgroundChild.renders, 1);
    EXPECT_EQ(cellBackground.renders, 2);
}

TEST_F(OglGridTest, HandsItsEditorToWhatIsPlacedInIt)
{
    Drawn component("component"), background("background"), gridBackground("grid background");
    grid.setGridSize(1, 1);
    grid.setCellComponent(0, 0, &component);
    grid.setCellBackground(0, 0, &background, false, true);
    grid.setGridBackground(&gridBackground, false, true);
    for (auto* drawn : { &component, &background, &gridBackground })
        EXPECT_EQ(drawn->m_pEditor, &editor) << drawn->getName();

    // A grid without an editor yet detaches what it is given.
    TaJuceOglGridComponent detached("detached");
    detached.setGridSize(1, 1);
    detached.setCellComponent(0, 0, &component);
    EXPECT_EQ(component.m_pEditor, nullptr);
    EXPECT_EQ(component.getParentComponent(), &detached);
}

TEST_F(OglGridTest, DebugOverlayFillsACheckerboardOfCells)
{
    // RGBA values, both at alpha 64. The checkerboard puts cyan where column + row is even.
    const std::string cyan = "0 255 255 64", magenta = "255 0 255 64";
    struct Case
    {
        const char* what;
        std::function<void(TaJuceOglGridComponent&)> build;
        std::vector<std::string> fills;
    };
    // Each fill is inset 1 px from its cell and given as x1 y1 x2 y2. With a 2 x 2 grid in 100 x
    // 60, cells are 50 x 30, so cell (0,0) is filled 1 1 49 29. With gaps of 10 and 4, columns are
    // (100 - 10) / 2 = 45 wide and rows (60 - 4) / 2 = 28 high. Column 1 then starts at 55 and row
    // 1 at 32, which gives fills 56..99 and 33..59.
    const Case cases[] = {
        { "2 x 2 weighted",
          [](TaJuceOglGridComponent&) {},
          { "1 1 49 29 in " + cyan, "51 1 99 29 in " + magenta, "1 31 49 59 in " + magenta, "51 31 99 59 in " + cyan } },
        { "a fixed row is paler",
          [](TaJuceOglGridComponent& g) { g.setRowHeight(0, 20, true); },
          { "1 1 49 19 in 200 255 255 64", "51 1 99 19 in 255 200 255 64", "1 21 49 59 in " + magenta, "51 21 99 59 in " + cyan } },
        { "a span is filled whole; the cell under it is not",
          [](TaJuceOglGridComponent& g) { g.setMerged(0, 0, 2, 1); },
          { "1 1 99 29 in " + cyan, "1 31 49 59 in " + magenta, "51 31 99 59 in " + cyan } },
        { "gaps stay unfilled",
          [](TaJuceOglGridComponent& g) { g.m_nColumnGap = 10; g.m_nRowGap = 4; },
          { "1 1 44 27 in " + cyan, "56 1 99 27 in " + magenta, "1 33 44 59 in " + magenta, "56 33 99 59 in " + cyan } },
    };
    for (const auto& tc : cases)
    {
        // A fresh grid for each case, so one case's rows, merges or gaps do not carry into the
        // next.
        TaJuceOglGridComponent g("checked");
        g.setEditor(&editor);
        g.setSize(100, 60);
        g.setGridSize(2, 2);
        tc.build(g);
        // Auto recalculation is off here, so sizes are computed explicitly before drawing.
        g.recalculateSizes(true);
        g.m_bDrawDebug = true;
        gl.calls.clear();
        canvas.oglStateInvalidate(); // every colour is recorded
        g.render(0);
        EXPECT_EQ(fills(), tc.fills) << tc.what;
    }

    // Nothing without the switch.
    grid.setGridSize(2, 2);
    grid.recalculateSizes(true);
    gl.calls.clear();
    grid.render(0);
    EXPECT_TRUE(fills().empty());
    // The static switch turns the overlay on for every grid. It is reset straight after, so later
    // tests are unaffected.
    TaJuceGridComponent::c_bGlobalDrawDebug = true;
    grid.render(0);
    TaJuceGridComponent::c_bGlobalDrawDebug = false;
    EXPECT_EQ(fills().size(), 4u);
}

TEST_F(OglGridTest, ACellBeyondTheGridBlinksAndTheGridGetsARedOutline)
{
    juce::int64 nowMs = 100;
    // Injects the clock, so the blink phase depends only on nowMs.
    grid.m_fnpNow = [&nowMs] { return juce::Time(nowMs); };
    grid.setGridSize(1, 1);
    // A 150 px fixed column in a 100 px wide grid. The cell runs past the grid's right edge, and
    // its fill still spans the full 150 px.
    grid.setColumnWidth(0, 150, true);
    grid.recalculateSizes(true);
    grid.m_bDrawDebug = true;

    // Four 1 px red strips on the grid's 100 x 60 edges: top, bottom, left and right.
    const std::vector<std::string> outline = { "0 0 100 1 in 255 0 0 255", "0 59 100 60 in 255 0 0 255",
                                               "0 0 1 60 in 255 0 0 255", "99 0 100 60 in 255 0 0 255" };
    // The samples expect alpha 64 at 100 and 1499 ms and alpha 128 at 500 and 999 ms.
    for (const auto& [ms, alpha] : { std::pair<juce::int64, int> { 100, 64 }, { 500, 128 }, { 999, 128 }, { 1499, 64 } })
    {
        nowMs = ms;
        gl.calls.clear();
        canvas.oglStateInvalidate(); // every colour is recorded
        grid.render(0);
        // The fixed column makes the cyan paler.
        auto expected = std::vector<std::string> { "1 1 149 59 in 200 255 255 " + std::to_string(alpha) };
        expected.insert(expected.end(), outline.begin(), outline.end());
        EXPECT_EQ(fills(), expected) << "at " << ms << " ms";
    }
}

TEST_F(OglGridTest, StructuralChangesHoldTheRenderLockThenTheGridLock)
{
    // Checks from another thread that both the canvas render lock and the grid lock are held. It
    // does this whenever its parent changes, and when it is destroyed while still in the grid.
    struct Probe : Drawn
    {
        Probe(OglGridTest& t, const juce::String& name) : Drawn(name), test(t) {}
        ~Probe() override
        {
            if (getParentComponent() == &test.grid)
                check("deleted");
        }
        void parentHierarchyChanged() override { check("parent changed"); }
        void check(const char* when)
        {
            ++checks;
            EXPECT_TRUE(heldHere(test.canvas.m_csRenderLock)) << getName() << " " << when;
            EXPECT_TRUE(heldHere(test.grid.m_csGridLock)) << getName() << " " << when;
        }
        OglGridTest& test;
        int checks = 0;
    };

    grid.setGridSize(2, 2);
    grid.setAutoRecalculation(true);
    Probe kept(*this, "kept");
    grid.setCellComponent(0, 0, &kept);   // placed
    grid.setCellComponent(1, 0, &kept);   // moved to another cell
    grid.setCellComponent(1, 0, nullptr); // taken out
    // Placing, moving and removing each change the parent, hence at least three checks. More
    // callbacks than three are allowed.
    EXPECT_GE(kept.checks, 3);

    // With ownership on, the grid deletes what it drops. Removing row 1 deletes owned, the second
    // setCellComponent deletes "replaced", and clearGridComponents deletes "replacement". Each
    // deletion runs a check.
    grid.m_bOwnsComponents = true;
    auto* owned = new Probe(*this, "owned");
    grid.setCellComponent(0, 1, owned);
    grid.removeRow(1); // deletes it
    grid.setCellComponent(0, 0, new Probe(*this, "replaced"));
    grid.setCellComponent(0, 0, new Probe(*this, "replacement"));
    grid.clearGridComponents(true);
    grid.m_bOwnsComponents = false;

    // Nothing stays locked afterwards.
    EXPECT_FALSE(heldHere(canvas.m_csRenderLock));
    EXPECT_FALSE(heldHere(grid.m_csGridLock));
}

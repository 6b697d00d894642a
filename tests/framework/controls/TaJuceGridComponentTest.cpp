// The grid layout engine as geometry: sizes of rows and columns, placement of
// components in cells, spans, cell lookup, ownership of what cells hold, and
// animated moves counted in steps. No window is needed.

#include "framework/controls/TaJuceGridComponent.h"
#include "support/ScopedNoDisplay.h"

#include <gtest/gtest.h>

#include <memory>

using TaGrid = TaJuceGridComponent;

namespace
{
// Every grid test runs without a display, with JUCE's GUI side set up for the test's lifetime; the
// members are built in order, the no-display guard first.
struct GridLayoutTest : ::testing::Test
{
    ScopedNoDisplay noDisplay;
    juce::ScopedJuceInitialiser_GUI juce;
};

// Counts how often it is taken out of or put into a parent, and says when it goes.
struct Probe : juce::Component
{
    // The default size, 20 x 10, is what the justification and placement tests measure against;
    // deleted may be null when a test does not watch for deletion.
    explicit Probe(bool* deleted = nullptr) : m_pDeleted(deleted) { setSize(20, 10); }
    ~Probe() override
    {
        // Writing through the flag lets a test see that a grid deleted a component it owned.
        if (m_pDeleted != nullptr)
            *m_pDeleted = true;
    }
    // Counts each change of the parent hierarchy, to show that a component was never taken out and
    // put back.
    void parentHierarchyChanged() override { ++m_nParentChanges; }
    bool* m_pDeleted;
    int m_nParentChanges = 0;
};

// One row or column of a test case: a size with a fixed flag, then optional limits where -1 means
// none.
struct Axis
{
    int size;
    bool fixed;
    int minSize = -1;
    int maxSize = -1;
};

// Laid-out width of every column, in column order.
std::vector<int> columnWidths(const TaGrid& grid)
{
    std::vector<int> out;
    for (int c = 0; c < grid.getColumnCount(); ++c)
        out.push_back(grid.getColumnWidth(c));
    return out;
}

// Left edge of every column, taken from its cell in row 0.
std::vector<int> columnXs(const TaGrid& grid)
{
    std::vector<int> out;
    for (int c = 0; c < grid.getColumnCount(); ++c)
        out.push_back(grid.getCellBounds(c, 0).getX());
    return out;
}
} // namespace

TEST_F(GridLayoutTest, ColumnSizesAndPositions)
{
    // One layout case: the grid's width and column gap, the distribution, the columns, and the
    // expected widths and left edges.
    struct Case
    {
        const char* what;
        int width, gap;
        TaGrid::DistributionEnum distribution;
        std::vector<Axis> columns;
        std::vector<int> widths, xs;
    };
    // Third case traced: 300 minus the fixed 50 and two gaps of 10 leaves 230, split 100:200 into
    // 76 and 154. So x runs 0, then 50 + 10 = 60, then 60 + 76 + 10 = 146. In the next case a
    // maximum of 50 gives up 50 to the other two columns, 125 each.
    const Case cases[] = {
        { "equal weights, one pixel over: the last gets it", 301, 0, TaGrid::eDistributeSpread,
          { { 100, false }, { 100, false }, { 100, false } }, { 100, 100, 101 }, { 0, 100, 200 } },
        { "equal weights, two pixels over: the last two get them", 302, 0, TaGrid::eDistributeSpread,
          { { 100, false }, { 100, false }, { 100, false } }, { 100, 101, 101 }, { 0, 100, 201 } },
        { "weights share in proportion after fixed columns and gaps", 300, 10, TaGrid::eDistributeSpread,
          { { 50, true }, { 100, false }, { 200, false } }, { 50, 76, 154 }, { 0, 60, 146 } },
        { "a maximum caps a share; the others share the rest", 300, 0, TaGrid::eDistributeSpread,
          { { 100, false, -1, 50 }, { 100, false }, { 100, false } }, { 50, 125, 125 }, { 0, 50, 175 } },
        { "a minimum raises a share; the others share the rest", 300, 0, TaGrid::eDistributeSpread,
          { { 100, false, 200 }, { 100, false }, { 100, false } }, { 200, 50, 50 }, { 0, 200, 250 } },
        { "fixed columns wider than the grid: weighted ones get their minimum or 0", 150, 0, TaGrid::eDistributeSpread,
          { { 200, true }, { 100, false, 30 }, { 100, false } }, { 200, 30, 0 }, { 0, 200, 230 } },
        { "weight 0: no width and no gap before it", 210, 10, TaGrid::eDistributeSpread,
          { { 100, false }, { 0, false }, { 100, false } }, { 100, 0, 100 }, { 0, 100, 110 } },
        { "gaps between fixed columns, the rest stays after the last", 200, 5, TaGrid::eDistributeSpread,
          { { 50, true }, { 50, true }, { 50, true } }, { 50, 50, 50 }, { 0, 55, 110 } },
        { "centred: half the rest before the first", 200, 0, TaGrid::eDistributeCentre,
          { { 50, true }, { 50, true } }, { 50, 50 }, { 50, 100 } },
        { "right: the run ends at the far edge", 200, 0, TaGrid::eDistributeRight,
          { { 50, true }, { 50, true } }, { 50, 50 }, { 100, 150 } },
        { "left: pixels that cannot be shared equally stay after the last", 302, 0, TaGrid::eDistributeLeft,
          { { 100, false }, { 100, false }, { 100, false } }, { 100, 100, 100 }, { 0, 100, 200 } },
        { "right: those pixels go before the first", 302, 0, TaGrid::eDistributeRight,
          { { 100, false }, { 100, false }, { 100, false } }, { 100, 100, 100 }, { 2, 102, 202 } },
    };
    // In the fixed cases, 5 px gaps put the 50-wide columns at 0, 55 and 110, and the 40 px left
    // over stay after the last. Left and right keep weighted columns at 100 each over 302 px and
    // put the spare 2 px after or before the run; spread puts them into the columns.
    for (const auto& tc : cases)
    {
        TaGrid grid("grid");
        grid.m_nColumnGap = tc.gap;
        grid.m_eColumnDistribution = tc.distribution;
        // A single row; only column geometry is checked.
        grid.setGridSize((int) tc.columns.size(), 1);
        for (int c = 0; c < (int) tc.columns.size(); ++c)
        {
            const auto& axis = tc.columns[(size_t) c];
            grid.setColumnWidth(c, axis.size, axis.fixed);
            grid.setColumnLimits(c, axis.minSize, axis.maxSize);
        }
        grid.setSize(tc.width, 40);
        // The layout pass is run explicitly; automatic recalculation is never switched on in this
        // test.
        grid.recalculateSizes(true);
        EXPECT_EQ(columnWidths(grid), tc.widths) << tc.what;
        EXPECT_EQ(columnXs(grid), tc.xs) << tc.what;
    }
}

TEST_F(GridLayoutTest, AllJustificationsOfAComponentInItsCell)
{
    // A 20 x 10 component in a 45 x 25 cell at (0, 0).
    const juce::Rectangle<int> expected[] = {
        { 0, 0, 45, 25 },  // 0 inherits the grid's default, fill
        { 0, 0, 20, 10 },  { 12, 0, 20, 10 },  { 25, 0, 20, 10 },   // top: left, centre, right
        { 0, 7, 20, 10 },  { 12, 7, 20, 10 },  { 25, 7, 20, 10 },   // centre
        { 0, 15, 20, 10 }, { 12, 15, 20, 10 }, { 25, 15, 20, 10 },  // bottom
        { 0, 0, 45, 25 },                                           // fill
        { 0, 0, 45, 10 },  { 0, 7, 45, 10 },   { 0, 15, 45, 10 },   // fill width: top, centre, bottom
        { 0, 0, 20, 25 },  { 12, 0, 20, 25 },  { 25, 0, 20, 25 },   // fill height: left, centre, right
        { 0, 0, 0, 0 },                                             // 17 is no justification
    };
    // Centring rounds down: (45 - 20) / 2 = 12.5 gives x 12, and (25 - 10) / 2 = 7.5 gives y 7;
    // right and bottom give 25 and 15.
    TaGrid grid("grid");
    grid.setGridSize(1, 1);
    grid.setSize(45, 25);
    Probe probe;
    grid.setCellComponent(0, 0, &probe);
    for (int j = 0; j < (int) std::size(expected); ++j)
    {
        // Bounds are reset before each case, so a fill from the previous case does not carry its
        // size into the next.
        probe.setBounds(3, 3, 20, 10);
        // j walks every value from 0 to 17, cast straight to the enum.
        grid.setCellJustification(0, 0, (TaGrid::JustificationEnum) j);
        grid.recalculateSizes(true);
        EXPECT_EQ(probe.getBounds(), expected[j]) << "justification " << j;
    }
}

TEST_F(GridLayoutTest, ComponentsAndBackgroundsArePlacedInsideCellsAwayFromTheOrigin)
{
    TaGrid grid("grid");
    grid.m_nColumnGap = 4;
    grid.m_nRowGap = 2;
    grid.setGridSize(2, 2);
    grid.setColumnWidth(0, 30, true);
    grid.setRowHeight(0, 20, true);
    grid.setSize(79, 47); // column 1: 45 wide at x 34; row 1: 25 high at y 22
    Probe component, background;
    grid.setCellComponent(1, 1, &component);
    grid.setCellBackground(1, 1, &background, false, true);
    grid.setCellJustification(1, 1, TaGrid::eJustifyCentre);
    grid.recalculateSizes(true);
    EXPECT_EQ(grid.getCellBounds(1, 1), juce::Rectangle<int>(34, 22, 45, 25));
    // Centred in that cell: 34 + (45 - 20) / 2 rounds to 46, and 22 + (25 - 10) / 2 rounds to 29.
    EXPECT_EQ(component.getBounds(), juce::Rectangle<int>(46, 29, 20, 10));
    // The background gets the same centred rectangle as the component in the same cell.
    EXPECT_EQ(background.getBounds(), juce::Rectangle<int>(46, 29, 20, 10));
    EXPECT_EQ(background.getParentComponent(), nullptr); // backgrounds are drawn by the grid, not children
}

TEST_F(GridLayoutTest, MergedCellsSpanColumnsRowsAndTheGapsBetween)
{
    TaGrid narrow("narrow");
    narrow.setGridSize(2, 1);
    narrow.setSize(60, 20);
    narrow.setMerged(0, 0, 3, 1); // wider than the grid: ignored
    narrow.recalculateSizes(true);
    // The refused merge leaves cell (0, 0) at half of 60.
    EXPECT_EQ(narrow.getCellBounds(0, 0), juce::Rectangle<int>(0, 0, 30, 20));

    TaGrid grid("grid");
    grid.m_nColumnGap = 5;
    grid.m_nRowGap = 3;
    grid.setGridSize(3, 2);
    const int widths[] = { 30, 40, 50 };
    for (int c = 0; c < 3; ++c)
        grid.setColumnWidth(c, widths[c], true);
    grid.setRowHeight(0, 20, true);
    grid.setRowHeight(1, 25, true);
    grid.setSize(200, 100);
    // From here each change lays the grid out again at once, so the bounds below need no explicit
    // pass.
    grid.setAutoRecalculation(true);

    grid.setMerged(0, 0, 3, 1);
    // Three columns and two 5 px gaps: 30 + 5 + 40 + 5 + 50 = 130.
    EXPECT_EQ(grid.getCellBounds(0, 0), juce::Rectangle<int>(0, 0, 130, 20));
    grid.setMerged(1, 0, 2, 2);
    // Columns 1 and 2 from x 35 give 40 + 5 + 50 = 95; rows 0 and 1 give 20 + 3 + 25 = 48.
    EXPECT_EQ(grid.getCellBounds(1, 0), juce::Rectangle<int>(35, 0, 95, 48));
    // Covered cells keep their own rectangles.
    EXPECT_EQ(grid.getCellBounds(2, 1), juce::Rectangle<int>(80, 23, 50, 25));

    // Refused merges: zero width, negative height, a span past the right edge, a span past the
    // bottom, and a start column outside the grid.
    for (const auto& bad : { std::array<int, 4> { 0, 0, 0, 1 }, { 0, 0, 1, -1 }, { 2, 0, 2, 1 }, { 0, 1, 1, 2 }, { 3, 0, 1, 1 } })
    {
        grid.setMerged(bad[0], bad[1], bad[2], bad[3]);
        // Each refusal leaves the existing merges as they were.
        EXPECT_EQ(grid.getCellBounds(0, 0).getWidth(), 130) << bad[0] << "," << bad[1] << " " << bad[2] << "x" << bad[3];
        EXPECT_EQ(grid.getCellBounds(0, 1).getHeight(), 25);
    }

    grid.resetMergedCells(1, 0, 5, 5); // clipped to the grid
    // Only merges that start inside the cleared area are removed: (1, 0) is back to one cell,
    // while (0, 0), which starts in column 0, keeps its span.
    EXPECT_EQ(grid.getCellBounds(1, 0), juce::Rectangle<int>(35, 0, 40, 20));
    EXPECT_EQ(grid.getCellBounds(0, 0).getWidth(), 130);
    grid.resetMergedCells();
    // With no arguments, every merge is cleared.
    EXPECT_EQ(grid.getCellBounds(0, 0), juce::Rectangle<int>(0, 0, 30, 20));
}

TEST_F(GridLayoutTest, FindCellTakesLeftAndTopEdgesAndSkipsGaps)
{
    TaGrid grid("grid");
    grid.m_nColumnGap = 5;
    grid.setGridSize(2, 2);
    grid.setColumnWidth(0, 30, true);
    grid.setColumnWidth(1, 40, true);
    grid.setRowHeight(0, 20, true);
    grid.setRowHeight(1, 20, true);
    grid.setSize(75, 40);
    // Columns cover x 0-29 and 35-74, with the gap 30-34 between; rows cover 0-19 and 20-39, with
    // no row gap.
    grid.recalculateSizes(true);

    struct Case { int x, y; bool found; int column, row; };
    const Case cases[] = {
        { 0, 0, true, 0, 0 },   { 29, 19, true, 0, 0 }, { 0, 20, true, 0, 1 },  { 35, 0, true, 1, 0 },
        { 74, 39, true, 1, 1 }, { 30, 5, false, 0, 0 }, { 34, 5, false, 0, 0 }, { 75, 0, false, 0, 0 },
        { 0, 40, false, 0, 0 }, { -1, 0, false, 0, 0 },
    };
    // Right and bottom edges belong to no cell: x 30, x 75 and y 40 are misses, as are gap pixels
    // and negative x.
    for (const auto& tc : cases)
    {
        // Column and row are compared only on a hit; what findCell leaves in them on a miss is not
        // checked.
        int column = -1, row = -1;
        EXPECT_EQ(grid.findCell({ tc.x, tc.y }, column, row), tc.found) << tc.x << "," << tc.y;
        if (tc.found)
        {
            EXPECT_EQ(std::make_pair(column, row), std::make_pair(tc.column, tc.row)) << tc.x << "," << tc.y;
        }
    }
}

TEST_F(GridLayoutTest, RowsAndColumnsAreInsertedAndRemovedWhereAsked)
{
    TaGrid grid("grid");
    grid.setGridSize(2, 2);
    grid.setRowHeight(0, 10, true);
    grid.setRowHeight(1, 20, true);

    // Negative counts are refused and leave the 2 x 2 grid as it was.
    grid.setRowCount(-1);
    grid.setGridSize(-1, -5);
    EXPECT_EQ(grid.getRowCount(), 2);
    EXPECT_EQ(grid.getColumnCount(), 2);

    // Index 2 equals the row count, so the row is added at the end; never set, it reports a
    // desired height of 100.
    EXPECT_TRUE(grid.insertRow(2)); // appends
    EXPECT_EQ(grid.getDesiredRowHeight(1), 20);
    EXPECT_EQ(grid.getDesiredRowHeight(2), 100);
    // With three rows, index 4 is past the end and refused.
    EXPECT_FALSE(grid.insertRow(4));
    // Inserting at 0 shifts the old rows down, so the 10 px row is now row 1.
    EXPECT_TRUE(grid.insertRow(0));
    EXPECT_EQ(grid.getDesiredRowHeight(1), 10);
    // Removing row 1 takes out that 10 px row and brings the 20 px row up to index 1.
    EXPECT_TRUE(grid.removeRow(1));
    EXPECT_EQ(grid.getDesiredRowHeight(1), 20);
    // Row 3 does not exist among three rows.
    EXPECT_FALSE(grid.removeRow(3));
    EXPECT_FALSE(grid.insertColumn(-1));

    // One row and four columns: row 1 and column 4 are out of range for the checks below.
    grid.setRowCount(1);
    grid.setColumnCount(4);
    EXPECT_EQ(grid.getRowCount(), 1);
    EXPECT_EQ(grid.getColumnCount(), 4);

    // Out of range: refused, nothing changes.
    int minSize = 0, maxSize = 0;
    EXPECT_FALSE(grid.setRowHeight(1, 5, true));
    EXPECT_FALSE(grid.setColumnWidth(4, 5, true));
    EXPECT_FALSE(grid.setColumnLimits(-1, 1, 2));
    EXPECT_FALSE(grid.setCellJustification(0, 1, TaGrid::eJustifyCentre));
    // Out-of-range getters answer -1, 0, (-1, -1) or an empty rectangle.
    EXPECT_EQ(grid.getRowHeight(1), -1);
    EXPECT_EQ(grid.getDesiredColumnWidth(9), 0);
    grid.getRowLimits(3, minSize, maxSize);
    EXPECT_EQ(std::make_pair(minSize, maxSize), std::make_pair(-1, -1));
    EXPECT_TRUE(grid.getCellBounds(5, 5).isEmpty());

    // A minimum above the maximum is refused; a maximum of -1 leaves the column without an upper
    // limit.
    EXPECT_FALSE(grid.setColumnLimits(0, 60, 50));
    EXPECT_TRUE(grid.setColumnLimits(0, 60, -1));
    grid.getColumnLimits(0, minSize, maxSize);
    EXPECT_EQ(std::make_pair(minSize, maxSize), std::make_pair(60, -1));
}

TEST_F(GridLayoutTest, LayoutRunsWhenDueAndOnlyWithRowsAndColumns)
{
    TaGrid grid("grid");
    grid.setSize(100, 50);
    grid.setColumnCount(2);
    grid.recalculateSizes(false); // no rows yet: stays due
    // -1 means no layout has run yet.
    EXPECT_EQ(grid.getColumnWidth(0), -1);
    grid.setRowCount(1);
    grid.recalculateSizes(false);
    // Two columns share 100 px: 50 each.
    EXPECT_EQ(grid.getColumnWidth(0), 50);

    grid.setColumnWidth(0, 20, true); // automatic layout is off
    EXPECT_EQ(grid.getColumnWidth(0), 50);
    grid.setAutoRecalculation(true);
    // Turning automatic recalculation on lays the grid out at once: a fixed 20 for column 0,
    // leaving 80 for column 1.
    EXPECT_EQ(grid.getColumnWidth(0), 20);
    grid.setSize(120, 50); // the grid follows its own size
    // At 120 wide, the weighted column gets 120 - 20 = 100.
    EXPECT_EQ(grid.getColumnWidth(1), 100);
}

TEST_F(GridLayoutTest, SettingTheComponentACellAlreadyHoldsLeavesItInPlace)
{
    TaGrid grid("grid");
    grid.setGridSize(2, 1);
    // With ownership on, a replaced component would be deleted, which gives the checks below their
    // meaning.
    grid.m_bOwnsComponents = true;
    bool firstDeleted = false;
    auto* first = new Probe(&firstDeleted);
    auto* second = new Probe();
    grid.setCellComponent(0, 0, first);
    grid.setCellComponent(1, 0, second);
    // Baseline count of parent changes once both cells are filled.
    const int changes = first->m_nParentChanges;

    EXPECT_TRUE(grid.setCellComponent(0, 0, first));
    EXPECT_FALSE(firstDeleted);
    EXPECT_EQ(first->m_nParentChanges, changes); // never taken out
    EXPECT_EQ(grid.getIndexOfChildComponent(first), 0); // not re-stacked on top
    EXPECT_EQ(grid.getCellComponent(0, 0), first);
}

TEST_F(GridLayoutTest, AComponentSitsInOneCellAndLeavingNeverDeletesIt)
{
    TaGrid grid("grid"), other("other");
    grid.setGridSize(2, 1);
    other.setGridSize(1, 1);
    grid.m_bOwnsComponents = true;
    bool deleted = false;
    auto* probe = new Probe(&deleted);

    grid.setCellComponent(0, 0, probe);
    grid.setCellComponent(1, 0, probe); // moves within the grid
    EXPECT_EQ(grid.getCellComponent(0, 0), nullptr);
    EXPECT_EQ(grid.getCellComponent(1, 0), probe);
    // Moving within the owning grid empties the old cell without deleting the component.
    EXPECT_FALSE(deleted);

    other.setCellComponent(0, 0, probe); // moves to another grid
    EXPECT_EQ(grid.getCellComponent(1, 0), nullptr);
    // Setting it in another grid takes it out of the first; that neither deletes it nor changes
    // the first grid's ownership setting.
    EXPECT_EQ(probe->getParentComponent(), &other);
    EXPECT_FALSE(deleted);
    EXPECT_TRUE(grid.m_bOwnsComponents);

    EXPECT_TRUE(other.removeCellComponent(probe));
    // A second removal finds nothing to remove.
    EXPECT_FALSE(other.removeCellComponent(probe));
    EXPECT_EQ(probe->getParentComponent(), nullptr);
    // No grid holds it now, so the test deletes it itself.
    delete probe;
}

TEST_F(GridLayoutTest, OwnedContentsAreDeletedAndOtherComponentsLeaveTheGrid)
{
    bool ownedDeleted = false, replacedDeleted = false, rowDeleted = false, backgroundDeleted = false,
         gridBackgroundDeleted = false, lastDeleted = false;
    // Declared before the grids so that they outlive them: the second grid's destruction still
    // acts on keptAtEnd.
    Probe kept, keptInRow, keptAtEnd;
    {
        TaGrid owning("owning");
        owning.m_bOwnsComponents = true;
        owning.setGridSize(2, 2);
        owning.setCellComponent(0, 0, new Probe(&replacedDeleted));
        owning.setCellComponent(0, 0, new Probe(&ownedDeleted));
        // Replacing an owned component deletes the old one at once.
        EXPECT_TRUE(replacedDeleted);
        owning.setCellComponent(0, 1, new Probe(&rowDeleted));
        owning.setCellBackground(1, 1, new Probe(&backgroundDeleted), true, true);
        // Removing a row deletes its owned component and its cell background.
        owning.removeRow(1);
        EXPECT_TRUE(rowDeleted);
        EXPECT_TRUE(backgroundDeleted);
        owning.setGridBackground(new Probe(&gridBackgroundDeleted), true, true);
        owning.setCellComponent(1, 0, new Probe(&lastDeleted));
        // Clearing with true deletes what remains, the grid background included.
        owning.clearGridComponents(true);
        EXPECT_TRUE(ownedDeleted);
        EXPECT_TRUE(gridBackgroundDeleted);
        EXPECT_TRUE(lastDeleted);
    }
    {
        TaGrid grid("grid");
        grid.setGridSize(2, 2);
        grid.setSize(100, 100);
        grid.setAutoRecalculation(true);
        grid.setCellComponent(0, 0, &kept);
        grid.setCellComponent(0, 0, nullptr);
        // Without ownership, clearing a cell leaves the component with no parent.
        EXPECT_EQ(kept.getParentComponent(), nullptr);

        grid.setCellComponent(1, 1, &keptInRow);
        const auto bounds = keptInRow.getBounds();
        grid.removeRow(1); // not owned: stays a child, where it was
        EXPECT_EQ(keptInRow.getParentComponent(), &grid);
        grid.setSize(300, 300);
        // Once its row is gone, the grid no longer moves it: a resize leaves its bounds as they
        // were.
        EXPECT_EQ(keptInRow.getBounds(), bounds);

        grid.setCellComponent(1, 0, &keptAtEnd);
    }
    EXPECT_EQ(keptAtEnd.getParentComponent(), nullptr); // the grid's end lets it go
}

TEST_F(GridLayoutTest, AnimatedMovesTakeACountedNumberOfSteps)
{
    struct Handler : TaGrid::AnimationCompleteHandler
    {
        // Records each component whose animation finished, in order.
        void animationComplete(TaJuceGridComponent*, juce::Component* item) override { completed.push_back(item); }
        std::vector<juce::Component*> completed;
    };
    struct Case
    {
        TaGrid::eAnimationSpeed speed;
        TaGrid::eAnimationDirection direction;
        int steps;
        juce::Rectangle<int> afterFirstStep;
    };
    // From (0, 0) to (100, 100): each step keeps a factor k of the way still to go.
    const Case cases[] = {
        { TaGrid::eAnimationSlow, TaGrid::eAnimateBoth, 104, { 5, 5, 10, 10 } },
        { TaGrid::eAnimationFast, TaGrid::eAnimateBoth, 24, { 20, 20, 10, 10 } },
        { TaGrid::eAnimationInstant, TaGrid::eAnimateBoth, 1, { 100, 100, 10, 10 } },
        { TaGrid::eAnimationFast, TaGrid::eAnimateHorizontal, 24, { 20, 100, 10, 10 } },
        { TaGrid::eAnimationFast, TaGrid::eAnimateVertical, 24, { 100, 20, 10, 10 } },
    };
    // Slow moves 5 of the 100 px in its first step and fast moves 20; instant lands at once. The
    // one-direction cases put the other coordinate at the target straight away.
    for (const auto& tc : cases)
    {
        Handler handler;
        TaGrid grid("grid");
        grid.m_bAnimate = true;
        grid.m_eAnimationSpeed = tc.speed;
        grid.m_eAnimationDirection = tc.direction;
        grid.m_arrAnimationCompleteHandlers.add(&handler);
        grid.setGridSize(1, 1);
        grid.setSize(110, 110);
        // Bottom-right in a 110 x 110 cell puts the 10 x 10 probe's target at (100, 100).
        grid.setCellJustification(0, 0, TaGrid::eJustifyBottomRight);
        Probe probe;
        probe.setBounds(0, 0, 10, 10);
        grid.setCellComponent(0, 0, &probe);
        grid.recalculateSizes(true);
        EXPECT_EQ(probe.getBounds(), juce::Rectangle<int>(0, 0, 10, 10)) << "a pass only records the target";

        int steps = 0;
        // The cap of 1000 ends the loop if an animation never finishes, and the step count then
        // fails.
        while (grid.isAnimating() && steps < 1000)
        {
            grid.updateAnimations();
            // Each call to updateAnimations is one step, and the call that finishes counts too.
            if (++steps == 1)
            {
                // Messages are dispatched for 20 ms before the bounds are read, so anything the
                // step posted to the message thread has landed.
                juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
                EXPECT_EQ(probe.getBounds(), tc.afterFirstStep) << "speed " << tc.speed << ", direction " << tc.direction;
            }
        }
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        EXPECT_EQ(steps, tc.steps) << "speed " << tc.speed << ", direction " << tc.direction;
        EXPECT_EQ(probe.getBounds(), juce::Rectangle<int>(100, 100, 10, 10));
        // Exactly one completion, for the probe.
        EXPECT_EQ(handler.completed, std::vector<juce::Component*> { &probe });
    }
}

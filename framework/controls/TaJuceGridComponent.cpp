/*
 * Lays components out in a grid of rows and columns. Each line holds a requested size, limits, a
 * justification and flags, and each cell holds a component, an optional background, a span and
 * animation state. Every structural or size change calls markDirty, which recalculates at once
 * when auto recalculation is on. recalculateSizes shares height and width among rows and columns
 * through calculateSpacing, builds each cell's rectangle, and justifies the cell's items in it,
 * either moving them or recording an animation target. paint steps running animations, which post
 * bounds changes to the message thread, then paints the grid and cell backgrounds itself, plus
 * optional debug outlines.
 */
#include "framework/controls/TaJuceGridComponent.h"

#include <algorithm>

// Turns on debug outlines for every grid at once; each grid's m_bDrawDebug does the same for that
// grid alone.
std::atomic<bool> TaJuceGridComponent::c_bGlobalDrawDebug { false };

namespace
{
// Sets an item's bounds on the message thread; animation steps may run on the
// render thread, which must not move components itself.
class ResizeMessage : public juce::MessageManager::MessageBase
{
public:
    ResizeMessage(juce::Component* item, juce::Rectangle<int> bounds) : m_item(item), m_rectBounds(bounds) {}

    void messageCallback() override
    {
        // The weak reference is null if the item was deleted before the message arrived, and then
        // nothing is moved.
        if (auto* item = m_item.get())
            item->setBounds(m_rectBounds);
    }

private:
    juce::WeakReference<juce::Component> m_item;
    juce::Rectangle<int> m_rectBounds;
};

// Clamps each edge into the parent's local area: {-5, 10, 30, 20} in a 20×25 parent becomes {0,
// 10, 20, 15}.
juce::Rectangle<int> clippedToParent(const juce::Rectangle<int>& r, const juce::Component& parent)
{
    const int pw = parent.getWidth(), ph = parent.getHeight();
    const int left = juce::jlimit(0, pw, r.getX());
    const int top = juce::jlimit(0, ph, r.getY());
    const int right = juce::jlimit(0, pw, r.getX() + r.getWidth());
    const int bottom = juce::jlimit(0, ph, r.getY() + r.getHeight());
    return { left, top, right - left, bottom - top };
}

// Places a w×h item in the cell: in a {10, 20, 100, 40} cell, a centred 30×10 item lands at {45,
// 35, 30, 10}. The fill modes take the cell's width, height or both, and any other value gives an
// empty rectangle at the origin.
juce::Rectangle<int> justifyInCell(const juce::Rectangle<int>& cell, int w, int h, int justification)
{
    const int cx = cell.getX(), cy = cell.getY(), cw = cell.getWidth(), ch = cell.getHeight();
    const int left = cx, centre = cx + cw / 2 - w / 2, right = cx + cw - w;
    const int top = cy, middle = cy + ch / 2 - h / 2, bottom = cy + ch - h;
    switch (justification)
    {
        case TaJuceGridComponent::eJustifyTopLeft: return { left, top, w, h };
        case TaJuceGridComponent::eJustifyTopCentre: return { centre, top, w, h };
        case TaJuceGridComponent::eJustifyTopRight: return { right, top, w, h };
        case TaJuceGridComponent::eJustifyCentreLeft: return { left, middle, w, h };
        case TaJuceGridComponent::eJustifyCentre: return { centre, middle, w, h };
        case TaJuceGridComponent::eJustifyCentreRight: return { right, middle, w, h };
        case TaJuceGridComponent::eJustifyBottomLeft: return { left, bottom, w, h };
        case TaJuceGridComponent::eJustifyBottomCentre: return { centre, bottom, w, h };
        case TaJuceGridComponent::eJustifyBottomRight: return { right, bottom, w, h };
        case TaJuceGridComponent::eJustifyFill: return { left, top, cw, ch };
        case TaJuceGridComponent::eJustifyFillWidthTop: return { left, top, cw, h };
        case TaJuceGridComponent::eJustifyFillWidthCentre: return { left, middle, cw, h };
        case TaJuceGridComponent::eJustifyFillWidthBottom: return { left, bottom, cw, h };
        case TaJuceGridComponent::eJustifyFillHeightLeft: return { left, top, w, ch };
        case TaJuceGridComponent::eJustifyFillHeightCentre: return { centre, top, w, ch };
        case TaJuceGridComponent::eJustifyFillHeightRight: return { right, top, w, ch };
        default: return {};
    }
}

// A row's or column's limits; -1 and -1 where there is no such line.
void getLineLimits(const std::vector<TaJuceGridComponent::RowColumnInfo>& lines, int index, int& minSize, int& maxSize)
{
    minSize = maxSize = -1;
    if (index >= 0 && index < (int) lines.size())
    {
        minSize = lines[(size_t) index].nMinSize;
        maxSize = lines[(size_t) index].nMaxSize;
    }
}

// Gives where the first line starts from the pixels left over: right or bottom puts all of them
// before it, centre puts half (11 gives 5), and every other distribution none.
int startOffset(TaJuceGridComponent::DistributionEnum distribution, int leftover)
{
    switch (distribution)
    {
        case TaJuceGridComponent::eDistributeRight:
        case TaJuceGridComponent::eDistributeBottom: return leftover;
        case TaJuceGridComponent::eDistributeCentre: return leftover / 2;
        default: return 0;
    }
}
} // namespace

//==============================================================================
void TaJuceGridComponent::CellInfo::updateComponentBounds(int x, int y, int w, int h, bool animate, bool background,
                                                          bool clipToParent)
{
    // background picks which of the cell's two items this call moves, and with it which current
    // and target rectangles are written.
    auto* item = background ? pBackground : pComponent;
    // An item that is empty before and after its move just jumps.
    if (item != nullptr && animate)
        animate = (item->getWidth() != 0 && item->getHeight() != 0) || (w != 0 && h != 0);

    juce::Rectangle<int> target(x, y, w, h);
    if (item != nullptr && clipToParent)
        if (auto* parent = item->getParentComponent())
            target = clippedToParent(target, *parent);

    auto& current = background ? rectBackgroundCurrent : rectComponentCurrent;
    auto& recordedTarget = background ? rectBackgroundTarget : rectComponentTarget;
    // Without animation the item jumps now, and the recorded rectangles agree with where it is.
    if (! animate)
    {
        if (item != nullptr)
            item->setBounds(target);
        // A later step of the cell's other item must not move this one back.
        current = target.toFloat();
        recordedTarget = target;
        return;
    }
    // The animation starts from where the item sits now; without an item, a 1×1 placeholder is
    // recorded. updateAnimations then moves the item one step per call.
    current = item != nullptr ? item->getBounds().toFloat() : juce::Rectangle<float>(0.0f, 0.0f, 1.0f, 1.0f);
    recordedTarget = target;
    bAnimating = true;
}

bool updateAnimation(juce::Component* item, juce::Rectangle<float>& current, juce::Rectangle<int> target,
                     TaJuceGridComponent::eAnimationDirection direction, bool clipToParent,
                     TaJuceGridComponent::eAnimationSpeed speed)
{
    if (item == nullptr)
        return false;

    // Each step keeps k of the old position and moves 1 - k toward the target: fast (0.8) from x 0
    // to 100 goes 20, 36, 48.8. Any other speed gives k 0, which reaches the target in one step.
    const float k = speed == TaJuceGridComponent::eAnimationSlow ? 0.95f
                  : speed == TaJuceGridComponent::eAnimationFast ? 0.8f
                                                                 : 0.0f;
    // An axis that is not animated takes its target at once.
    const bool horizontal = direction == TaJuceGridComponent::eAnimateHorizontal || direction == TaJuceGridComponent::eAnimateBoth;
    const bool vertical = direction == TaJuceGridComponent::eAnimateVertical || direction == TaJuceGridComponent::eAnimateBoth;
    const auto smooth = [k](float to, float from) { return to * (1.0f - k) + from * k; };

    const float x = horizontal ? smooth((float) target.getX(), current.getX()) : (float) target.getX();
    const float w = horizontal ? smooth((float) target.getWidth(), current.getWidth()) : (float) target.getWidth();
    const float y = vertical ? smooth((float) target.getY(), current.getY()) : (float) target.getY();
    const float h = vertical ? smooth((float) target.getHeight(), current.getHeight()) : (float) target.getHeight();

    // The component gets rounded values, while current keeps the unrounded ones so that rounding
    // does not stall the approach.
    juce::Rectangle<int> rounded((int) (x + 0.5f), (int) (y + 0.5f), (int) (w + 0.5f), (int) (h + 0.5f));
    if (clipToParent)
        if (auto* parent = item->getParentComponent())
            rounded = clippedToParent(rounded, *parent);

    (new ResizeMessage(item, rounded))->post();
    current = { x, y, w, h };
    // The item counts as done once the rounded, clipped rectangle equals the target; that last
    // step still posts its resize message.
    return rounded != target;
}

//==============================================================================
TaJuceGridComponent::TaJuceGridComponent(const juce::String& name)
{
    setName(name);
    // The grid listens to itself so that its own resizes mark the layout dirty.
    addComponentListener(this);
    setBounds(0, 0, 1, 1);
}

TaJuceGridComponent::~TaJuceGridComponent()
{
    // The component outlives this base: it must not call back into it.
    removeComponentListener(this);
    for (int row = 0; row < getRowCount(); ++row)
        for (int column = 0; column < getColumnCount(); ++column)
        {
            // Qualified calls skip overrides in derived classes, which are already destroyed at
            // this point. Owned components and backgrounds are deleted; the rest are only let go.
            TaJuceGridComponent::setCellBackground(column, row, nullptr, false, true);
            TaJuceGridComponent::setCellComponent(column, row, nullptr);
        }
    if (m_bOwnsGridBackground)
        delete m_pGridBackground;
    m_pGridBackground = nullptr;
    m_arrAnimationCompleteHandlers.clear();
}

void TaJuceGridComponent::markDirty()
{
    // With auto recalculation off, the flag waits for an explicit recalculateSizes call.
    m_bDirty = true;
    if (m_bAutoRecalculation)
        recalculateSizes(false);
}

void TaJuceGridComponent::resizeSettledFlags()
{
    // One flag per cell. calculateSpacing uses only the first count flags for each axis, and grows
    // the vector itself when it is shorter, as happens with zero columns.
    m_arrbSettled.resize(m_arrRows.size() * m_arrColumns.size());
}

bool TaJuceGridComponent::cellExists(int column, int row) const
{
    return row >= 0 && row < getRowCount() && column >= 0 && column < getColumnCount();
}

bool TaJuceGridComponent::findComponentCell(const juce::Component* c, int& column, int& row) const
{
    // Searches in row-major order; the outputs are left untouched when c is in no cell.
    for (int r = 0; r < getRowCount(); ++r)
        for (int col = 0; col < getColumnCount(); ++col)
            if (m_arrCells[(size_t) r][(size_t) col].pComponent == c)
            {
                column = col;
                row = r;
                return true;
            }
    return false;
}

//==============================================================================
void TaJuceGridComponent::setRowCount(int rows)
{
    // Rows are added and removed at the end, and removed rows delete their owned contents. A
    // negative count is ignored.
    if (rows < 0 || rows == getRowCount())
        return;
    while (getRowCount() < rows)
        if (! insertRow(getRowCount()))
            break;
    while (getRowCount() > rows)
        if (! removeRow(getRowCount() - 1))
            break;
    markDirty();
}

void TaJuceGridComponent::setColumnCount(int columns)
{
    if (columns < 0 || columns == getColumnCount())
        return;
    while (getColumnCount() < columns)
        if (! insertColumn(getColumnCount()))
            break;
    while (getColumnCount() > columns)
        if (! removeColumn(getColumnCount() - 1))
            break;
    markDirty();
}

void TaJuceGridComponent::setGridSize(int columns, int rows)
{
    setRowCount(rows);
    setColumnCount(columns);
}

bool TaJuceGridComponent::insertRow(int index)
{
    if (index < 0 || index > getRowCount())
        return false;
    // An index equal to the row count appends; the new row gets one default cell per column.
    m_arrRows.insert(m_arrRows.begin() + index, RowColumnInfo());
    m_arrCells.insert(m_arrCells.begin() + index, std::vector<CellInfo>((size_t) getColumnCount()));
    resizeSettledFlags();
    markDirty();
    return true;
}

bool TaJuceGridComponent::insertColumn(int index)
{
    if (index < 0 || index > getColumnCount())
        return false;
    m_arrColumns.insert(m_arrColumns.begin() + index, RowColumnInfo());
    for (auto& cells : m_arrCells)
        cells.insert(cells.begin() + index, CellInfo());
    resizeSettledFlags();
    markDirty();
    return true;
}

// A component is deleted only when the grid owns its components, and a background only when its
// own flag says so. Anything not owned stays where it is and only loses its cell.
void TaJuceGridComponent::deleteCellContents(CellInfo& cell)
{
    if (m_bOwnsComponents)
    {
        delete cell.pComponent;
        cell.pComponent = nullptr;
    }
    if (cell.bOwnsBackground)
    {
        delete cell.pBackground;
        cell.pBackground = nullptr;
    }
}

bool TaJuceGridComponent::removeRow(int index)
{
    if (index < 0 || index >= getRowCount())
        return false;
    for (auto& cell : m_arrCells[(size_t) index])
        deleteCellContents(cell);
    m_arrCells.erase(m_arrCells.begin() + index);
    m_arrRows.erase(m_arrRows.begin() + index);
    resizeSettledFlags();
    markDirty();
    return true;
}

bool TaJuceGridComponent::removeColumn(int index)
{
    if (index < 0 || index >= getColumnCount())
        return false;
    for (auto& cells : m_arrCells)
    {
        deleteCellContents(cells[(size_t) index]);
        cells.erase(cells.begin() + index);
    }
    m_arrColumns.erase(m_arrColumns.begin() + index);
    resizeSettledFlags();
    markDirty();
    return true;
}

//==============================================================================
bool TaJuceGridComponent::setLineSize(std::vector<RowColumnInfo>& lines, int index, int size, bool fixed)
{
    if (index < 0 || index >= (int) lines.size())
        return false;
    auto& info = lines[(size_t) index];
    // With the same size and mode there is nothing to do and no recalculation.
    if (info.nSize == size && info.bFixed == fixed)
        return true;
    // A fixed size is in pixels. A non-fixed size is a weight for sharing the free space, and 0
    // gives the line no space.
    info.nSize = size;
    info.bFixed = fixed;
    markDirty();
    return true;
}

bool TaJuceGridComponent::setRowHeight(int row, int size, bool fixed)
{
    return setLineSize(m_arrRows, row, size, fixed);
}

bool TaJuceGridComponent::setColumnWidth(int column, int size, bool fixed)
{
    return setLineSize(m_arrColumns, column, size, fixed);
}

int TaJuceGridComponent::getRowHeight(int row) const
{
    // Returns the size from the last recalculation, or -1 for a bad index; the desired getters
    // below return the requested size, or 0.
    return row >= 0 && row < getRowCount() ? m_arrRows[(size_t) row].nComputedSize : -1;
}

int TaJuceGridComponent::getColumnWidth(int column) const
{
    return column >= 0 && column < getColumnCount() ? m_arrColumns[(size_t) column].nComputedSize : -1;
}

int TaJuceGridComponent::getDesiredRowHeight(int row) const
{
    return row >= 0 && row < getRowCount() ? m_arrRows[(size_t) row].nSize : 0;
}

int TaJuceGridComponent::getDesiredColumnWidth(int column) const
{
    return column >= 0 && column < getColumnCount() ? m_arrColumns[(size_t) column].nSize : 0;
}

bool TaJuceGridComponent::setColumnLimits(int column, int minSize, int maxSize)
{
    if (column < 0 || column >= getColumnCount())
        return false;
    // -1 means no limit on that side, so min above max is refused only when both are set.
    if (minSize > maxSize && minSize != -1 && maxSize != -1)
        return false;
    auto& info = m_arrColumns[(size_t) column];
    if (info.nMinSize == minSize && info.nMaxSize == maxSize)
        return true;
    info.nMinSize = minSize;
    info.nMaxSize = maxSize;
    markDirty();
    return true;
}

void TaJuceGridComponent::getColumnLimits(int column, int& minSize, int& maxSize) const
{
    getLineLimits(m_arrColumns, column, minSize, maxSize);
}

void TaJuceGridComponent::getRowLimits(int row, int& minSize, int& maxSize) const
{
    getLineLimits(m_arrRows, row, minSize, maxSize);
}

bool TaJuceGridComponent::setCellJustification(int column, int row, JustificationEnum justification)
{
    if (! cellExists(column, row))
        return false;
    auto& cell = m_arrCells[(size_t) row][(size_t) column];
    if (cell.eJustification == justification)
        return true;
    cell.eJustification = justification;
    markDirty();
    return true;
}

//==============================================================================
bool TaJuceGridComponent::setCellComponent(int column, int row, juce::Component* c)
{
    if (! cellExists(column, row))
        return false;
    // Setting what the cell holds changes nothing: no removal, no re-stacking.
    if (c != nullptr && m_arrCells[(size_t) row][(size_t) column].pComponent == c)
        return true;

    // A component sits in one cell of one grid: take it out of its old cell,
    // never deleting it, whoever owns that cell's components.
    if (c != nullptr)
        if (auto* grid = dynamic_cast<TaJuceGridComponent*>(c->getParentComponent()))
        {
            int oldColumn = 0, oldRow = 0;
            if (grid->findComponentCell(c, oldColumn, oldRow))
            {
                // Ownership is switched off for the call, so the old grid lets the component go
                // instead of deleting it.
                const bool owns = grid->m_bOwnsComponents;
                grid->m_bOwnsComponents = false;
                grid->setCellComponent(oldColumn, oldRow, nullptr);
                grid->m_bOwnsComponents = owns;
            }
        }

    auto& cell = m_arrCells[(size_t) row][(size_t) column];
    // The component this cell held before is deleted when the grid owns components, and otherwise
    // only removed as a child.
    if (auto* previous = cell.pComponent)
    {
        cell.pComponent = nullptr;
        if (m_bOwnsComponents)
            delete previous;
        else
            removeChildComponent(previous);
    }
    // Clearing a cell does not mark the layout dirty.
    if (c == nullptr)
        return true;

    cell.pComponent = c;
    addAndMakeVisible(c);
    markDirty();
    return true;
}

juce::Component* TaJuceGridComponent::getCellComponent(int column, int row)
{
    return cellExists(column, row) ? m_arrCells[(size_t) row][(size_t) column].pComponent : nullptr;
}

juce::Component* TaJuceGridComponent::getCellComponent(int column, int row) const
{
    // Shares the non-const lookup, which only reads.
    return const_cast<TaJuceGridComponent*>(this)->getCellComponent(column, row);
}

bool TaJuceGridComponent::removeCellComponent(juce::Component* c)
{
    int column = 0, row = 0;
    if (c == nullptr || ! findComponentCell(c, column, row))
        return false;
    return setCellComponent(column, row, nullptr);
}

void TaJuceGridComponent::clearGridComponents(bool removeChildren)
{
    setGridBackground(nullptr, false, false);
    for (int row = 0; row < getRowCount(); ++row)
        for (int column = 0; column < getColumnCount(); ++column)
        {
            setCellBackground(column, row, nullptr, false, true);
            auto* former = m_arrCells[(size_t) row][(size_t) column].pComponent;
            // Read before the call, so a component that the call deletes is not touched afterward.
            const bool deletes = m_bOwnsComponents;
            setCellComponent(column, row, nullptr);
            if (removeChildren && former != nullptr && ! deletes)
                removeChildComponent(former);
        }
}

void TaJuceGridComponent::setCellBackground(int column, int row, juce::Component* b, bool owns, bool visible)
{
    if (! cellExists(column, row))
        return;
    auto& cell = m_arrCells[(size_t) row][(size_t) column];
    // Setting the same background again keeps it alive; a null b clears the cell without marking
    // the layout dirty.
    if (cell.bOwnsBackground && cell.pBackground != b)
        delete cell.pBackground;
    cell.pBackground = b;
    cell.bOwnsBackground = owns;
    if (b != nullptr)
    {
        b->setVisible(visible);
        markDirty();
    }
}

void TaJuceGridComponent::setGridBackground(juce::Component* b, bool owns, bool visible)
{
    if (m_bOwnsGridBackground && m_pGridBackground != b)
        delete m_pGridBackground;
    m_pGridBackground = b;
    m_bOwnsGridBackground = owns;
    if (b != nullptr)
    {
        // Sized to the whole grid here, and again at each recalculation.
        b->setSize(getWidth(), getHeight());
        b->setVisible(visible);
    }
}

void TaJuceGridComponent::setMerged(int column, int row, int numColumns, int numRows)
{
    // Counts below one would make a span that covers nothing.
    if (! cellExists(column, row) || numColumns < 1 || numRows < 1
        || column + numColumns > getColumnCount() || row + numRows > getRowCount())
        return;
    // The span is stored on the top-left cell only; the cells it covers keep their own rectangles,
    // so components in them are still placed. In a 4-column grid, setMerged(2, 0, 3, 1) is refused
    // because 2 + 3 > 4.
    auto& cell = m_arrCells[(size_t) row][(size_t) column];
    cell.nNumColumns = numColumns;
    cell.nNumRows = numRows;
    markDirty();
}

void TaJuceGridComponent::resetMergedCells(int column, int row, int numColumns, int numRows)
{
    if (column < 0 || row < 0 || numColumns < 1 || numRows < 1)
        return;
    // The area is cut off at the grid's end; a start beyond it changes no cell but still marks the
    // layout dirty.
    const int endColumn = std::min(column + numColumns, getColumnCount());
    const int endRow = std::min(row + numRows, getRowCount());
    for (int r = row; r < endRow; ++r)
        for (int c = column; c < endColumn; ++c)
        {
            auto& cell = m_arrCells[(size_t) r][(size_t) c];
            cell.nNumColumns = 1;
            cell.nNumRows = 1;
        }
    markDirty();
}

void TaJuceGridComponent::resetMergedCells()
{
    if (getRowCount() > 0 && getColumnCount() > 0)
        resetMergedCells(0, 0, getColumnCount(), getRowCount());
}

juce::Rectangle<int> TaJuceGridComponent::getCellBounds(int column, int row) const
{
    return cellExists(column, row) ? m_arrCells[(size_t) row][(size_t) column].rectCell : juce::Rectangle<int>();
}

bool TaJuceGridComponent::findCell(juce::Point<int> p, int& column, int& row) const
{
    // Returns the first match in row-major order. A merged cell's rectangle covers its neighbours,
    // and the top-left cell wins because it comes first.
    for (int r = 0; r < getRowCount(); ++r)
        for (int c = 0; c < getColumnCount(); ++c)
            if (m_arrCells[(size_t) r][(size_t) c].rectCell.contains(p))
            {
                column = c;
                row = r;
                return true;
            }
    return false;
}

void TaJuceGridComponent::setAutoRecalculation(bool on)
{
    if (on == m_bAutoRecalculation)
        return;
    m_bAutoRecalculation = on;
    // Recalculates only if something changed while auto recalculation was off.
    if (on)
        recalculateSizes(false);
}

void TaJuceGridComponent::componentMovedOrResized(juce::Component& c, bool, bool)
{
    // Only the grid's own moves and resizes matter.
    if (&c == this)
        markDirty();
}

//==============================================================================
int TaJuceGridComponent::calculateSpacing(std::vector<RowColumnInfo>& items, int count, int available,
                                          DistributionEnum distribution)
{
    // Shares the available pixels among count lines, writes each share to nComputedSize, and
    // returns the start offset of the first line. Non-fixed nSize values act as weights. As traced
    // below, 300 pixels for weights 1 and 2, with a 150 maximum on the second, give 150 and 150.
    int A = available;
    if (count < 1)
        return A < 1 ? 0 : startOffset(distribution, A);
    if (m_arrbSettled.size() < (size_t) count)
        m_arrbSettled.resize((size_t) count);
    auto& settled = m_arrbSettled;
    const auto minOrZero = [](const RowColumnInfo& item) { return std::max(item.nMinSize, 0); };
    // Used when the space runs out: every line not yet placed falls to its minimum, or to 0
    // without one.
    const auto settleRestAtMinimum = [&] {
        for (int i = 0; i < count; ++i)
            if (! settled[(size_t) i])
                items[(size_t) i].nComputedSize = minOrZero(items[(size_t) i]);
    };

    // Fixed, zero-weight and hidden items take their sizes first.
    juce::int64 W = 0;
    // Fixed lines take their pixels even beyond the space; hidden lines take none and use up none.
    for (int i = 0; i < count; ++i)
    {
        auto& item = items[(size_t) i];
        settled[(size_t) i] = true;
        if (item.bHidden)
            item.nComputedSize = 0;
        else if (item.bFixed || item.nSize == 0)
        {
            item.nComputedSize = item.nSize;
            A -= item.nSize;
        }
        else
        {
            settled[(size_t) i] = false;
            W += item.nSize;
        }
    }
    // Fixed lines filled the space, so the rest shrink to their minimum and the first line starts
    // at 0.
    if (A < 1)
    {
        settleRestAtMinimum();
        return 0;
    }

    const auto share = [&](const RowColumnInfo& item) {
        // The product is 64-bit, so large weights times the space do not overflow int. 300 pixels
        // with weights 1 and 2 give shares of 100 and 200.
        return W == 0 ? 0 : (int) ((juce::int64) item.nSize * A / W);
    };
    // Limits: an item whose share breaks its limit takes the limit, and the
    // others share what is left, from the first item again.
    const auto applyLimit = [&](bool minimum) {
        for (int i = 0; i < count; ++i)
        {
            if (settled[(size_t) i])
                continue;
            auto& item = items[(size_t) i];
            const int s = share(item);
            const int limit = minimum ? item.nMinSize : item.nMaxSize;
            // After a line settles at its limit, i = -1 restarts the pass, because A and W have
            // changed the other shares. In the trace, the max pass puts the second line at 150,
            // leaving A at 150 and W at 1.
            if (limit >= 1 && (minimum ? s < limit : s > limit))
            {
                item.nComputedSize = limit;
                settled[(size_t) i] = true;
                A -= limit;
                if (A <= 0)
                {
                    settleRestAtMinimum();
                    return false;
                }
                W -= item.nSize;
                i = -1;
            }
            else if (minimum)
            {
                // Only the minimum pass stores shares. The maximum pass leaves lines within their
                // max at the share from the minimum pass, here 100 for the first line.
                item.nComputedSize = s;
            }
        }
        return true;
    };
    if (! applyLimit(true) || ! applyLimit(false))
        return 0;

    // What remains after the shares: 150 - 100 = 50 in the trace.
    for (int i = 0; i < count; ++i)
        if (! settled[(size_t) i])
            A -= items[(size_t) i].nComputedSize;
    if (A < 1)
        return 0;

    // Hand out the leftover to the items that may still grow.
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto& item = items[(size_t) i];
        // Lines settled at their minimum may grow again; only lines at their max, fixed,
        // zero-weight or hidden lines are closed. In the trace, the second line is at its 150 max
        // and closes, leaving n = 1.
        const bool open = ! item.bFixed && item.nSize != 0 && ! item.bHidden
                       && (item.nMaxSize == -1 || item.nComputedSize < item.nMaxSize);
        settled[(size_t) i] = ! open;
        n += open ? 1 : 0;
    }
    const auto grow = [&](RowColumnInfo& item, int i, int by) {
        int added = by;
        // Growth stops at the maximum; the line then closes, and the pixels it could not take stay
        // in A.
        if (item.nMaxSize >= 1 && item.nComputedSize + by > item.nMaxSize)
        {
            added = std::max(item.nMaxSize - item.nComputedSize, 0);
            settled[(size_t) i] = true;
        }
        item.nComputedSize += added;
        A -= added;
        return added;
    };
    while (n > 0 && A >= 1)
    {
        // With the trace's 50 pixels and one open line, q is 50, so the first line reaches 150.
        const int q = A / n, r = A % n;
        // When there are fewer pixels than open lines, only the spread distribution hands them out
        // one by one; the others keep them for the start offset. For example, 100 pixels over
        // three equal weights leave 33, 33, 33 and 1 over, so spread gives 33, 33, 34, while
        // centre starts at 0 (1 / 2).
        if (distribution != eDistributeSpread && q == 0)
            break;
        const int before = A;
        if (q >= 1)
        {
            for (int i = 0; i < count; ++i)
                if (! settled[(size_t) i])
                    grow(items[(size_t) i], i, q);
        }
        else
        {
            // The later items of the run get the last pixels.
            int acc = 0, carry = 0;
            for (int i = 0; i < count; ++i)
            {
                if (settled[(size_t) i])
                    continue;
                // acc runs like a line-drawing error term and gives r pixels to r of the n open
                // lines, each when acc reaches n. With r = 1 and n = 3, only the third line gets
                // one.
                acc += r;
                int s = carry;
                if (acc >= n)
                {
                    acc -= n;
                    ++s;
                }
                const int added = grow(items[(size_t) i], i, s);
                // A pixel that a capped line could not take passes on to the next open line.
                carry = s - added;
            }
        }
        const int stillOpen = (int) std::count(settled.begin(), settled.begin() + count, false);
        if (A == before && stillOpen == n)
            break; // nothing could be placed: never spin
        n = stillOpen;
    }
    // Pixels that could not be placed become the offset of the first line, according to the
    // distribution.
    return startOffset(distribution, A);
}

void TaJuceGridComponent::recalculateSizes(bool force)
{
    if (! m_bDirty && ! force)
        return;
    const int rows = getRowCount(), columns = getColumnCount();
    if (rows == 0 || columns == 0)
        return;

    if (m_pGridBackground != nullptr)
        m_pGridBackground->setSize(getWidth(), getHeight());

    // Counts one gap before each later line that has a positive requested size and is not hidden:
    // three such columns with gap 4 take 8 pixels.
    const auto gapTotal = [](const std::vector<RowColumnInfo>& items, int gap) {
        int total = 0;
        for (size_t i = 1; i < items.size(); ++i)
            if (items[i].nSize > 0 && ! items[i].bHidden)
                total += gap;
        return total;
    };
    m_nStartY = calculateSpacing(m_arrRows, rows, getHeight() - gapTotal(m_arrRows, m_nRowGap), m_eRowDistribution);
    m_nStartX = calculateSpacing(m_arrColumns, columns, getWidth() - gapTotal(m_arrColumns, m_nColumnGap), m_eColumnDistribution);

    // The span of a cell: its own item plus each further spanned one with the gap before it.
    const auto spanned = [](const std::vector<RowColumnInfo>& items, int first, int span, int gap) {
        // Columns of 50, 60 and 70 with gap 4 give a three-column span of 50 + 4 + 60 + 4 + 70 =
        // 188. Spanned lines past the grid's end, and empty or hidden ones, add nothing.
        int size = items[(size_t) first].nComputedSize;
        for (int k = 1; k < span; ++k)
        {
            const int i = first + k;
            if (i < (int) items.size() && items[(size_t) i].nComputedSize >= 1 && ! items[(size_t) i].bHidden)
                size += gap + items[(size_t) i].nComputedSize;
        }
        return size;
    };

    int y = m_nStartY;
    for (int r = 0; r < rows; ++r)
    {
        int x = m_nStartX;
        for (int c = 0; c < columns; ++c)
        {
            auto& cell = m_arrCells[(size_t) r][(size_t) c];
            const int w = spanned(m_arrColumns, c, cell.nNumColumns, m_nColumnGap);
            const int h = spanned(m_arrRows, r, cell.nNumRows, m_nRowGap);
            int justification = cell.eJustification;
            // Justification falls back from the cell to its column, then its row, then the grid
            // default.
            if (justification == eJustifyNone)
                justification = m_arrColumns[(size_t) c].eJustification;
            if (justification == eJustifyNone)
                justification = m_arrRows[(size_t) r].eJustification;
            if (justification == eJustifyNone)
                justification = m_eDefaultJustification;
            cell.rectCell = { x, y, w, h };

            const bool animate = cell.bAnimationAllowed && m_bAnimate;
            // Cleared first, so only cells whose items start moving in this pass animate.
            cell.bAnimating = false;
            if (auto* component = cell.pComponent)
            {
                // The item keeps its own size unless the justification fills; only its position is
                // chosen here.
                const auto t = justifyInCell(cell.rectCell, component->getWidth(), component->getHeight(), justification);
                cell.updateComponentBounds(t.getX(), t.getY(), t.getWidth(), t.getHeight(), animate, false, m_bClipToParent);
            }
            if (auto* background = cell.pBackground)
            {
                const auto t = justifyInCell(cell.rectCell, background->getWidth(), background->getHeight(), justification);
                cell.updateComponentBounds(t.getX(), t.getY(), t.getWidth(), t.getHeight(), animate, true, m_bClipToParent);
            }
            // Set whenever animation is on; updateAnimations clears it once no cell moves.
            if (m_bAnimate)
                m_bAnimating = true;

            x += m_arrColumns[(size_t) c].nComputedSize;
            // A gap follows only lines that got space, so zero-sized lines take no gap.
            if (c + 1 < columns && m_arrColumns[(size_t) c + 1].nComputedSize > 0)
                x += m_nColumnGap;
        }
        y += m_arrRows[(size_t) r].nComputedSize;
        if (r + 1 < rows && m_arrRows[(size_t) r + 1].nComputedSize > 0)
            y += m_nRowGap;
    }
    m_bDirty = false;
}

void TaJuceGridComponent::updateAnimations()
{
    if (! m_bAnimating)
        return;
    bool any = false;
    for (auto& cells : m_arrCells)
        for (auto& cell : cells)
        {
            if (! cell.bAnimating)
                continue;
            // One step for each of the cell's two items; a null item counts as done.
            const bool componentMoving = updateAnimation(cell.pComponent, cell.rectComponentCurrent, cell.rectComponentTarget,
                                                         m_eAnimationDirection, m_bClipToParent, m_eAnimationSpeed);
            const bool backgroundMoving = updateAnimation(cell.pBackground, cell.rectBackgroundCurrent, cell.rectBackgroundTarget,
                                                          m_eAnimationDirection, m_bClipToParent, m_eAnimationSpeed);
            cell.bAnimating = componentMoving || backgroundMoving;
            if (! cell.bAnimating)
            {
                // Handlers hear once per finished cell, about its component or, if it has none,
                // its background. Handlers whose objects are gone are skipped.
                auto* item = cell.pComponent != nullptr ? cell.pComponent : cell.pBackground;
                for (auto& handler : m_arrAnimationCompleteHandlers)
                    if (auto* h = handler.get())
                        h->animationComplete(this, item);
            }
            any = any || cell.bAnimating;
        }
    m_bAnimating = any;
}

//==============================================================================
void TaJuceGridComponent::paint(juce::Graphics& g)
{
    // Animations advance one step per paint, so they move only while the grid repaints.
    updateAnimations();

    // Backgrounds are painted by the grid itself at their own positions, not as children.
    const auto paintItem = [&g](juce::Component& item) {
        g.saveState();
        g.setOrigin(item.getPosition());
        item.paint(g);
        g.restoreState();
    };
    if (m_pGridBackground != nullptr && m_pGridBackground->isVisible())
        paintItem(*m_pGridBackground);
    for (auto& cells : m_arrCells)
        for (auto& cell : cells)
            if (cell.pBackground != nullptr && cell.pBackground->isVisible())
                paintItem(*cell.pBackground);

    if (! (c_bGlobalDrawDebug || m_bDrawDebug) || m_arrRows.empty())
        return;
    for (int r = 0; r < getRowCount(); ++r)
        for (int c = 0; c < getColumnCount(); ++c)
        {
            const auto& cell = m_arrCells[(size_t) r][(size_t) c];
            // Rectangles are rebuilt from the start offsets and computed sizes. Red marks a cell
            // holding a component, green an empty one, and a two-pixel line a merged cell.
            int x = m_nStartX + m_nColumnGap * c, y = m_nStartY + m_nRowGap * r;
            for (int i = 0; i < c; ++i)
                x += m_arrColumns[(size_t) i].nComputedSize;
            for (int i = 0; i < r; ++i)
                y += m_arrRows[(size_t) i].nComputedSize;
            int extraW = 0, extraH = 0;
            for (int k = 1; k < cell.nNumColumns && c + k < getColumnCount(); ++k)
                extraW += m_arrColumns[(size_t) (c + k)].nComputedSize + m_nColumnGap;
            for (int k = 1; k < cell.nNumRows && r + k < getRowCount(); ++k)
                extraH += m_arrRows[(size_t) (r + k)].nComputedSize + m_nRowGap;
            g.setColour(cell.pComponent != nullptr ? juce::Colours::red : juce::Colours::green);
            g.drawRect(x, y, m_arrColumns[(size_t) c].nComputedSize + extraW, m_arrRows[(size_t) r].nComputedSize + extraH,
                       extraW > 0 || extraH > 0 ? 2 : 1);
        }
}

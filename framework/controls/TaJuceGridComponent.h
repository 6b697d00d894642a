#pragma once

#include <JuceHeader.h>

#include "framework/gui/TaJuceComponentInspection.h"

#include <atomic>
#include <vector>

// Lays out a panel: the grid's area is divided into rows and columns, each
// fixed (pixels) or weighted (a share of what the fixed ones leave), with
// optional pixel limits and gaps between neighbours. A cell holds at most one
// component (a child of the grid, placed by its justification) and one
// background (not a child; the grid draws it), and may span several columns
// and rows. Message thread only; the OpenGL grid adds locking against frames.
class TaJuceGridComponent : private juce::ComponentListener,
                            public TaJuceGridInspection,
                            public virtual juce::Component
{
public:
    // How an item is placed in its cell. "Own" keeps the item's width or height.
    enum JustificationEnum
    {
        eJustifyNone = 0,            // inherit (cell -> column -> row -> grid default)
        eJustifyTopLeft = 1,
        eJustifyTopCentre = 2,
        eJustifyTopRight = 3,
        eJustifyCentreLeft = 4,
        eJustifyCentre = 5,
        eJustifyCentreRight = 6,
        eJustifyBottomLeft = 7,
        eJustifyBottomCentre = 8,
        eJustifyBottomRight = 9,
        eJustifyFill = 10,
        eJustifyFillWidthTop = 11,
        eJustifyFillWidthCentre = 12,
        eJustifyFillWidthBottom = 13,
        eJustifyFillHeightLeft = 14,
        eJustifyFillHeightCentre = 15,
        eJustifyFillHeightRight = 16
    };

    // Where an axis puts the pixels left after the weighted items have grown
    // by equal whole numbers of pixels.
    enum DistributionEnum
    {
        eDistributeRight = 0,
        eDistributeLeft = 1,
        eDistributeBottom = 2,
        eDistributeTop = 3,
        eDistributeSpread = 4,
        eDistributeCentre = 5
    };

    enum eAnimationDirection
    {
        eAnimateHorizontal = 0,
        eAnimateVertical = 1,
        eAnimateBoth = 2
    };

    enum eAnimationSpeed
    {
        eAnimationSlow = 0,
        eAnimationFast = 1,
        eAnimationInstant = 2
    };

    struct RowColumnInfo
    {
        bool bFixed = false;     // nSize is pixels, else a weight
        int nSize = 100;         // desired size: pixels or weight
        int nComputedSize = -1;  // pixels from the last layout pass
        int nMinSize = -1;       // below 1: no lower limit
        int nMaxSize = -1;       // -1: no upper limit
        JustificationEnum eJustification = eJustifyNone;
        bool bHidden = false;    // size 0 and no gap
    };

    struct CellInfo
    {
        JustificationEnum eJustification = eJustifyNone;
        juce::Component* pComponent = nullptr;
        juce::Component* pBackground = nullptr;
        bool bOwnsBackground = false;
        int nNumColumns = 1;
        int nNumRows = 1;
        juce::Rectangle<float> rectComponentCurrent;
        juce::Rectangle<float> rectBackgroundCurrent;
        juce::Rectangle<int> rectComponentTarget;
        juce::Rectangle<int> rectBackgroundTarget;
        juce::Rectangle<int> rectCell;
        bool bAnimating = false;
        bool bAnimationAllowed = true;

        // Moves the component (or the background) to the target at once, or
        // records the target for an animated move.
        void updateComponentBounds(int x, int y, int w, int h, bool animate, bool background, bool clipToParent);
    };

    // Told when a cell's animated move ends; referenced weakly.
    class AnimationCompleteHandler
    {
    public:
        virtual ~AnimationCompleteHandler() = default;
        virtual void animationComplete(TaJuceGridComponent* grid, juce::Component* item) = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE(AnimationCompleteHandler)
    };

    explicit TaJuceGridComponent(const juce::String& name);
    ~TaJuceGridComponent() override;

    void setRowCount(int rows);
    void setColumnCount(int columns);
    // Rows first; a negative count leaves that axis alone.
    void setGridSize(int columns, int rows);
    int getRowCount() const { return (int) m_arrRows.size(); }
    int getColumnCount() const { return (int) m_arrColumns.size(); }
    int getNumRows() const override { return getRowCount(); }
    int getNumColumns() const override { return getColumnCount(); }

    virtual bool insertRow(int index);
    virtual bool insertColumn(int index);
    // A component the grid does not own stays a child, at its last bounds.
    virtual bool removeRow(int index);
    virtual bool removeColumn(int index);

    bool setRowHeight(int row, int size, bool fixed);
    bool setColumnWidth(int column, int size, bool fixed);
    // Computed sizes of the last layout pass; -1 out of range.
    int getRowHeight(int row) const override;
    int getColumnWidth(int column) const override;
    // Sizes as set; 0 out of range.
    int getDesiredRowHeight(int row) const override;
    int getDesiredColumnWidth(int column) const override;
    bool setColumnLimits(int column, int minSize, int maxSize);
    void getColumnLimits(int column, int& minSize, int& maxSize) const override;
    void getRowLimits(int row, int& minSize, int& maxSize) const override;
    bool setCellJustification(int column, int row, JustificationEnum justification);

    // Places c in the cell (null empties it). A component held by another cell
    // of any grid leaves that cell first, never deleted; the cell's previous
    // component is deleted when the grid owns its components, else it leaves
    // the grid's children.
    virtual bool setCellComponent(int column, int row, juce::Component* c);
    virtual juce::Component* getCellComponent(int column, int row);
    virtual juce::Component* getCellComponent(int column, int row) const;
    virtual bool removeCellComponent(juce::Component* c);
    void clearGridComponents(bool removeChildren);
    virtual void setCellBackground(int column, int row, juce::Component* b, bool owns, bool visible);
    // Sized to the grid (its position stays); never a child of the grid.
    virtual void setGridBackground(juce::Component* b, bool owns, bool visible);
    juce::Component* getGridBackground() const { return m_pGridBackground; }
    virtual void setMerged(int column, int row, int numColumns, int numRows);
    virtual void resetMergedCells(int column, int row, int numColumns, int numRows);
    virtual void resetMergedCells();

    juce::Rectangle<int> getCellBounds(int column, int row) const override;
    // Left and top edges belong to a cell, right and bottom ones to the next.
    bool findCell(juce::Point<int> p, int& column, int& row) const override;

    void setAutoRecalculation(bool on);
    // The layout pass; does nothing while the grid is clean unless forced.
    void recalculateSizes(bool force);
    // One step of every animated move. Message thread, or the render thread
    // inside an OpenGL grid's frame: items are moved by posted messages.
    void updateAnimations();
    bool isAnimating() const { return m_bAnimating; }
    // The cells' debug drawing, switched by the grid overlay.
    void setDrawDebug(bool shouldDraw) override { m_bDrawDebug = shouldDraw; }

    void paint(juce::Graphics& g) override;
    void childrenChanged() override {}

    // Settings read by every layout pass; set them before the grid is laid out.
    bool m_bOwnsComponents = false;
    JustificationEnum m_eDefaultJustification = eJustifyFill;
    DistributionEnum m_eRowDistribution = eDistributeSpread;
    DistributionEnum m_eColumnDistribution = eDistributeSpread;
    int m_nColumnGap = 0;
    int m_nRowGap = 0;
    std::atomic<bool> m_bDrawDebug { false }; // also switched from the diagnostics overlay on the render thread
    bool m_bAnimate = false;
    eAnimationDirection m_eAnimationDirection = eAnimateBoth;
    eAnimationSpeed m_eAnimationSpeed = eAnimationSlow;
    bool m_bClipToParent = false;
    juce::Array<juce::WeakReference<AnimationCompleteHandler>> m_arrAnimationCompleteHandlers;

    // Every grid draws its debug overlay.
    static std::atomic<bool> c_bGlobalDrawDebug;

protected:
    void componentMovedOrResized(juce::Component& c, bool wasMoved, bool wasResized) override;

    bool cellExists(int column, int row) const;
    // The first cell holding c, rows top to bottom, columns left to right.
    bool findComponentCell(const juce::Component* c, int& column, int& row) const;

    std::vector<RowColumnInfo> m_arrRows;
    std::vector<RowColumnInfo> m_arrColumns;
    std::vector<std::vector<CellInfo>> m_arrCells; // [row][column]
    bool m_bDirty = false;
    bool m_bAutoRecalculation = false;
    std::vector<bool> m_arrbSettled;
    juce::Component* m_pGridBackground = nullptr;
    bool m_bOwnsGridBackground = false;
    std::atomic<bool> m_bAnimating { false }; // read by every frame of an OpenGL grid, set by layout passes
    int m_nStartX = 0;
    int m_nStartY = 0;

private:
    void markDirty();
    void resizeSettledFlags();
    // Fills every item's nComputedSize; returns the axis's start offset.
    int calculateSpacing(std::vector<RowColumnInfo>& items, int count, int available, DistributionEnum distribution);
    void deleteCellContents(CellInfo& cell);
    // The size of one of lines (rows or columns); false if there is no such line.
    bool setLineSize(std::vector<RowColumnInfo>& lines, int index, int size, bool fixed);

    JUCE_DECLARE_NON_COPYABLE(TaJuceGridComponent)
};

// One smoothing step of an animated move: current moves towards target, and a
// message to the message thread moves the item to the rounded rectangle.
// Returns false once the rounded rectangle is the target. Message thread or
// render thread.
bool updateAnimation(juce::Component* item, juce::Rectangle<float>& current, juce::Rectangle<int> target,
                     TaJuceGridComponent::eAnimationDirection direction, bool clipToParent,
                     TaJuceGridComponent::eAnimationSpeed speed);

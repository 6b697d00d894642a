#pragma once

#include <JuceHeader.h>

class TaJuceEditorBase;

// What the inspection overlays read of a grid layout component: its rows and
// columns, the cell under a point and its own debug drawing. The grid
// components implement it; the overlays find grids by this interface alone.
class TaJuceGridInspection
{
public:
    virtual ~TaJuceGridInspection() = default;

    virtual int getNumColumns() const = 0;
    virtual int getNumRows() const = 0;
    virtual int getColumnWidth(int column) const = 0;
    virtual int getDesiredColumnWidth(int column) const = 0;
    virtual void getColumnLimits(int column, int& min, int& max) const = 0;
    virtual int getRowHeight(int row) const = 0;
    virtual int getDesiredRowHeight(int row) const = 0;
    virtual void getRowLimits(int row, int& min, int& max) const = 0;
    virtual juce::Rectangle<int> getCellBounds(int column, int row) const = 0;
    // The cell containing p (grid coordinates); false when none.
    virtual bool findCell(juce::Point<int> p, int& column, int& row) const = 0;
    // The grid's own debug drawing of its cells.
    virtual void setDrawDebug(bool shouldDraw) = 0;
};

// One entry of the grid overlay's list.
struct GridInfo
{
    juce::Array<bool> depthFlags; // per ancestor level: that ancestor has later siblings
    juce::Component* grid = nullptr;
    bool isLast = false;          // the last grid among its siblings

    TaJuceGridInspection* getGrid() const { return dynamic_cast<TaJuceGridInspection*>(grid); }
};

// The component-tree helpers of the diagnostics overlays. They run on the
// render thread inside the frame's render lock and read the tree without
// further locking; the dumps go to JUCE's debug output.
namespace TaJuceComponentInspection
{
// Writes c and everything below it, one line per component (with a second
// text for grids), to the debug output.
void dumpComponentTree(juce::Component* c, juce::Array<bool> depthFlags, bool isLast, juce::Point<int> parentOrigin);
// The dump's lines, without writing them (each entry one debug-output text).
juce::StringArray describeComponentTree(juce::Component* c, juce::Array<bool> depthFlags, bool isLast,
                                        juce::Point<int> parentOrigin);

// One line describing a component for the components-under-mouse overlay;
// mouse is in the top-level component's coordinates (for the cell of a grid).
juce::String getStringOfComponent(juce::Component* comp, juce::Point<int> mouseInTop);

// Like juce::Component::getComponentAt without its visibility test: null when
// p lies outside c or c's hit test refuses it, else the deepest child found
// (last child first), else c.
juce::Component* getAnyComponentAt(juce::Component* c, juce::Point<int> p);

// Every grid at or below c, in tree order, with its tree marks.
void generateGridInformation(juce::Array<GridInfo>& out, juce::Component* c, juce::Array<bool> depthFlags, bool isLast);

// Render thread: outlines the components under the mouse and, in state 1,
// adds their descriptions to lines.
void renderComponentsUnderMouse(TaJuceEditorBase& editor, int state, juce::StringArray& lines);
// Render thread: the list of grids at the window's right edge; the line under
// the mouse outlines its grid's cells.
void renderGridOverlay(TaJuceEditorBase& editor);
} // namespace TaJuceComponentInspection

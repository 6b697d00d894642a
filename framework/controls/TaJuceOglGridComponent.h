#pragma once

#include "framework/controls/TaJuceGridComponent.h"
#include "framework/gui/TaOglChildComponent.h"

#include <functional>

// The grid as a drawn component of the OpenGL canvas. Frames walk the grid's
// children outside the grid, so every structural change takes the canvas's
// render lock (through the editor) and then m_csGridLock; the render pass
// takes m_csGridLock too. It draws the grid and cell backgrounds, which are
// not children, and hands its editor to the drawn components placed in it.
class TaJuceOglGridComponent : public TaOglChildComponent,
                               public TaJuceGridComponent
{
public:
    explicit TaJuceOglGridComponent(const juce::String& name);
    ~TaJuceOglGridComponent() override = default;

    // Render thread: one animation step, the grid background with its
    // children, the cell backgrounds and the debug overlay. The cell
    // components are children and are drawn by the canvas afterwards.
    void render(int elapsedMs) override;
    // While a cell's animated move runs, or a background it draws animates.
    bool isPictureAnimating() const override;
    juce::String getTypeName() const override { return "TaJuceOglGridComponent"; }

    bool setCellComponent(int column, int row, juce::Component* c) override;
    void setCellBackground(int column, int row, juce::Component* b, bool owns, bool visible) override;
    void setGridBackground(juce::Component* b, bool owns, bool visible) override;
    bool insertRow(int index) override;
    bool insertColumn(int index) override;
    bool removeRow(int index) override;
    bool removeColumn(int index) override;
    void setMerged(int column, int row, int numColumns, int numRows) override;
    void resetMergedCells(int column, int row, int numColumns, int numRows) override;
    void resetMergedCells() override;

    void paint(juce::Graphics& g) override { TaJuceGridComponent::paint(g); }
    void childrenChanged() override { TaJuceGridComponent::childrenChanged(); }

    juce::CriticalSection m_csGridLock;
    // The clock of the debug overlay's blinking; tests set their own.
    std::function<juce::Time()> m_fnpNow = [] { return juce::Time::getCurrentTime(); };

private:
    // Message thread: the canvas's render lock (when there is an editor), then
    // the grid lock, around change.
    void changeLocked(const std::function<void()>& change);
    // Hands the grid's editor to a drawn component placed in it.
    void handOverEditor(juce::Component* c);
    // Render thread.
    void renderBackgroundTree(juce::Component& c, int elapsedMs);
    // Render thread.
    void renderDebugOverlay();

    std::vector<char> m_arrbCovered; // render thread: cells under another cell's span

    JUCE_DECLARE_NON_COPYABLE(TaJuceOglGridComponent)
};

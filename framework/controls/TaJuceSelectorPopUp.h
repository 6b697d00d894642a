#pragma once

#include "framework/controls/TaJuceControlWithHelpers.h"

class TaJuceSelectorControl;

// The open list of a selector: one row per option on the editor's canvas,
// the current option's row and the row under the pointer filled. A click on
// a row sets this control's value to 1, which its selector takes as the choice
// of the row under the pointer.
class TaJuceSelectorPopUp : public TaJuceControlWithHelpers
{
public:
    explicit TaJuceSelectorPopUp(const juce::String& name);

    // Render thread.
    void render(int elapsedMs) override;
    // An open list follows the mouse row by row.
    bool isPictureAnimating() const override { return true; }
    juce::String getTypeName() const override { return "TaJuceSelectorPopUp"; }
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;

    juce::Colour m_colSelectedRow;
    juce::Colour m_colHoverRow;
    std::atomic<int> m_nRowHeight { 0 };
    std::atomic<int> m_nHoverRow { -1 };
    std::atomic<TaJuceSelectorControl*> m_pSelector { nullptr };

private:
    int rowAt(int y) const;
};

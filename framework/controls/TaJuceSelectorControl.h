#pragma once

#include "framework/controls/TaJuceButton.h"
#include "framework/controls/TaJuceSelectorPopUp.h"

// The drop-down choice control: shows the current option's text (and, under
// the pointer, a small triangle), and a click opens its list on the editor's
// canvas below the control, above a darkened layer that closes the list when
// clicked. The value encodes option number n as n / (m_nNumValues - 1), that
// is n / 1000 by default, so a selector can stand for a stepped parameter.
class TaJuceSelectorControl : public TaJuceControlWithHelpers,
                              public TaJuceControl::Listener
{
public:
    explicit TaJuceSelectorControl(const juce::String& name);
    ~TaJuceSelectorControl() override;

    virtual juce::String getCurrentDisplayText();
    // The options shown, the first one numbered offset (when there is no value map).
    virtual void setOptions(const juce::StringArray& options, int offset);
    virtual juce::String getCurrentOptionString();
    void controlValueChanged(TaJuceControl* c) override;

    // Opens the list; nothing while the control has no font yet.
    void openDropDownMenu();
    // Option index of the current value; -1 when none.
    int getCurrentOptionIndex() const;
    // The value that chooses option i, clamped to 0..1.
    float getOptionValue(int i) const;
    int getNumOptions() const { return m_arrstrOptions.size(); }
    // Option text of row i of the list (with the prefix unless told otherwise).
    juce::String getListText(int i) const;

    // Render thread.
    void render(int elapsedMs) override;
    juce::String getTypeName() const override { return "TaJuceSelectorControl"; }
    void paint(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;

    juce::StringArray m_arrstrOptions;
    juce::Array<int> m_arrnValueMap;
    int m_nOffset = 0;
    juce::String m_strPrefix;
    juce::Array<juce::Colour> m_arrcolOptions;
    TaJuceButton m_btnPopupBackground;
    TaJuceSelectorPopUp m_Popup;
    int m_nRowHeight = 0;
    bool m_bNoPrefixInList = false;
    std::atomic<bool> m_bShowNoSelectionText { false }; // read by frames
    juce::String m_strNoSelectionText;
    std::atomic<bool> m_bMenuOpen { false };
    juce::Array<bool> m_arrbDimUnselectable;
    juce::Array<bool> m_arrbUnselectable;
    bool m_bDragMode = false;
    int m_nDragStartIndex = 0;
    int m_nNumValues = 1001;

private:
    void closeDropDownMenu();
    TaJuceOglFont* fontForList() const { return currentFont(); }
};

#pragma once

#include "framework/controls/TaJuceButton.h"

// The pop-up laid over the whole window after an alignment found tracks that
// do not correlate with the reference: the window dimmed, a panel listing
// those tracks, and Close. Closing it (or pressing the dimmed area) clears
// the flag in every instance of the group, so it goes from all their windows.
class OverlayWindow : public TaOglChildComponent,
                      public TaJuceControl::Listener,
                      public TaJuceOglFontUser
{
public:
    OverlayWindow();
    ~OverlayWindow() override;

    // Render thread: dims the whole window.
    void render(int elapsedMs) override;
    bool isPictureAnimating() const override { return false; }
    // Render thread: the text over the panel.
    void postChildRender() override;
    void setEditor(TaJuceEditorBase* editor) override;
    void controlValueChanged(TaJuceControl* control) override;
    void mouseDown(const juce::MouseEvent& e) override;

    // Lays out and colours the panel and Close; once, after setEditor.
    void init();
    // Message thread, every tick: shows the pop-up with the current list of
    // tracks and centres it, or hides it.
    void showOverlayWindow(bool show);

    // Any thread: the text frames draw now.
    juce::String getShownText() const;
    // The text the panel shows for these track names.
    static juce::String makeText(const juce::Array<juce::String>& names);

    // Track names listed before the rest is only counted.
    static constexpr int maxListedTracks = 6;

    TaJuceRoundedButton m_btnPanel { "Main Panel", 5, 0 };
    TaJuceRoundedButton m_btnClose { "Close Button", 5, 0 };
    juce::Rectangle<int> m_rectPanel;
    juce::Colour m_colPanel { (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 200 };
    juce::Colour m_colText { juce::Colours::black };
    juce::int32 m_nPanelWidth = 300;
    juce::int32 m_nPanelHeight = 200;
    juce::int32 m_nButtonWidth = 43;
    juce::int32 m_nButtonHeight = 24;
    juce::int32 m_nMargin = 5;

private:
    void placePanel();
    void close();

    // What frames draw, copied on the message thread: the track list lives
    // under the registry's lock, which a frame must never wait for.
    mutable juce::SpinLock m_lockShown;
    juce::String m_strShownText;
    juce::Rectangle<int> m_rectShownPanel;
};

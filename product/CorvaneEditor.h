#pragma once

#include "framework/controls/TaJuceBusyIcon.h"
#include "framework/controls/TaJuceGradient.h"
#include "framework/controls/TaJuceOglGridComponent.h"
#include "framework/controls/TaJuceTextEdit.h"
#include "framework/gui/TaJuceEditorBase.h"
#include "product/ChannelControlStrip.h"
#include "product/ControlStripValues.h"
#include "product/CorvaneLabel.h"
#include "product/CorvaneMultilineButton.h"
#include "product/CorvaneSelectorControl.h"
#include "product/OverlayWindow.h"
#include "product/TavikCorvaneLogo.h"

class CorvaneProcessor;

// The plug-in's window: a top bar (busy icon, logo, menu button), the group
// row (rename toggle, group selector or name field, Align), and one column of
// controls per channel of every instance in this instance's group. It never
// hears from its processor: the GUI timer and updates poll the processor's
// flags, and the controls call the processor's group operations, after which
// every window of the group refreshes. While the group captures, a cover
// with Align and Cancel on it lies over everything below the top bar.
class CorvaneEditor : public TaJuceEditorBase,
                      private TaJuceBusyIcon::Listener
{
public:
    explicit CorvaneEditor(CorvaneProcessor* processor);
    ~CorvaneEditor() override;

    // Starts the GUI timer; called by createEditor once the editor exists.
    void init();

    void resized() override;
    void controlEditStarted(TaJuceControl* control) override;
    void controlValueChanged(TaJuceControl* control) override;
    void controlEditEnded(TaJuceControl* control) override;
    void constructorStart() override;
    void constructorEnd() override;
    void updateGuiInner() override;
    void timerCallbackInner() override;
    void destructorEnd() override {}
    void menuAddCustomOptions(TaJuceMenu*) override {}

    // Rebuilds the channel columns from the group's rows and sets the window
    // width from their number.
    void drawGroupControls();
    // Brings the columns' values up to date; asks for a rebuild instead when
    // the rows no longer belong to the strips.
    void updateGroupControls();

    // What Align shows: "Align", "Waiting...", the whole seconds captured, or
    // "Calculating...".
    static juce::String alignCaption(bool capturing, int listenState, int capturedSamples, double sampleRate);
    // The values a strip's controls hold now.
    static ControlStripValues valuesOf(const ChannelControlStrip& strip);
    bool isCaptureCoverShown() const { return m_btnControlsFader.isVisible(); }

    TaJuceOglGridComponent m_mainGrid { {} };
    TaJuceGradient m_mainGridBackground { {} };
    TaJuceOglGridComponent m_utilityGrid { {} };
    TaJuceGradient m_utilityGridBackground { {} };
    TaJuceOglGridComponent m_controlsGrid { {} };
    juce::OwnedArray<ChannelControlStrip> m_strips;
    CorvaneLabel m_lblReference;
    CorvaneLabel m_lblSamples;
    CorvaneLabel m_lblPolarity;
    TavikCorvaneLogo m_logo;
    TaJuceOglBusyIcon m_busyIcon;
    TaJuceTextEdit m_txtGroupName { {} };
    TaJuceRoundedButton m_btnAlign { "Align Button", 5, 0 };
    TaJuceRoundedButton m_btnCancel { "Cancel Button", 5, 0 };
    TaJuceRoundedButton m_btnTitle { "Title Button", 5, 0 };
    TaJuceRoundedButton m_btnRenameGroup { "Rename Group Button", 5, 0 };
    CorvaneMultilineButton m_btnBypassAll { "Bypass All Button", 5, 0 };
    CorvaneSelectorControl m_selGroup;
    TaJuceRoundedButton m_btnControlsFader { "Controls Fader", 5, 0 };
    OverlayWindow m_overlay;

    static constexpr juce::int32 defaultWidth = 430;
    static constexpr juce::int32 defaultHeight = 350;
    static constexpr juce::int32 maxChannelsAtDefaultWidth = 4;
    static constexpr juce::int32 minColumnWidth = 60;
    static constexpr juce::int32 columnGap = 10;

private:
    void clicked(TaJuceBusyIcon*, const juce::MouseEvent&) override {}

    CorvaneProcessor* corvaneProcessor() const;
    // Shows the cover with Align and Cancel on it while the group captures,
    // and puts Align back in the group row when it stops.
    void followCaptureState();
    void setRenameMode(bool on);
    // Bypass All is on when every strip's bypass is.
    void updateBypassAll();
    // Asks every window of the group to refresh its columns.
    void refreshGroup();

    JUCE_DECLARE_NON_COPYABLE(CorvaneEditor)
};

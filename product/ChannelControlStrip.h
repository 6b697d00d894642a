#pragma once

#include "framework/controls/TaJuceOglGridComponent.h"
#include "framework/controls/TaJuceTextEdit.h"
#include "product/CorvaneDragControl.h"
#include "product/CorvaneHollowRoundButton.h"
#include "product/CorvaneLabel.h"
#include "product/CorvanePalette.h"
#include "product/ReceivingAudioIcon.h"

class CorvaneProcessor;

// The controls of one channel of the group: reference radio, polarity,
// delay, bypass, and the owning instance's track name with its activity dot.
// The strip owns them; the editor places them in the cells of its controls
// grid, so the strip itself is never shown.
class ChannelControlStrip : public TaJuceOglGridComponent
{
public:
    ChannelControlStrip(TaJuceEditorBase* editor, CorvaneProcessor* owner);
    ~ChannelControlStrip() override;

    void initialize(TaJuceEditorBase* editor, CorvaneProcessor* owner);

    // Whether control is one of this strip's own.
    bool owns(const TaJuceControl* control) const;

    CorvaneLabel m_lblLinkTop;
    CorvaneLabel m_lblLinkBottom;
    CorvaneDragControl m_dragDelay;
    CorvaneHollowRoundButton m_btnReference { "Reference Radio Button", onCol, onHoverCol };
    TaJuceRoundedButton m_btnPolarity { "Polarity Button", 5, 0 };
    TaJuceRoundedButton m_btnBypass { "Bypass Button", 5, 0 };
    TaJuceTextEdit m_txtName { {} };
    // The instance that owns the channel; not owned here.
    CorvaneProcessor* m_owner = nullptr;
    ReceivingAudioIcon m_audioIcon;
    TaJuceOglGridComponent m_bottomGrid { "Strip Bottom Grid" };
    juce::int32 m_nChannel = 0;

private:
    JUCE_DECLARE_NON_COPYABLE(ChannelControlStrip)
};

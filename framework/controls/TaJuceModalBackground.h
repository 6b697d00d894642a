#pragma once

#include "framework/controls/TaJuceButton.h"

class TaJuceEditorBase;

// The two full-size buttons behind an in-window pop-up: a translucent black
// layer that darkens the editor and a dark grey backdrop under the pop-up's
// panel. The owner sets their bounds and may listen to them.
class TaJuceModalBackground
{
public:
    TaJuceModalBackground();
    virtual ~TaJuceModalBackground() = default;

    // Activating puts both on top of the editor's canvas, the backdrop above
    // the darkening layer; deactivating hides them. Without an editor only
    // the flag changes.
    void setActive(TaJuceEditorBase* editor, bool active);

    static juce::Colour s_colDarken;
    static juce::Colour s_colBackground;

    bool m_bActive = false;
    TaJuceButton m_btnDarken { "Modal Background 1" };
    TaJuceButton m_btnBackdrop { "Modal Background 2" };
};

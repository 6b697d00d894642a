#pragma once

#include "framework/controls/TaJuceButton.h"

// A caption on an invisible body: column headings and the link labels
// between channels.
class CorvaneLabel : public TaJuceScalableButton
{
public:
    CorvaneLabel() : TaJuceScalableButton({}) {}

    // Attaches to the editor and makes a ready 43 x 24 label showing caption.
    void init(TaJuceEditorBase* editor, juce::String caption);
};

#pragma once

#include "framework/controls/TaJuceDragControl.h"

// A channel's delay readout: the delay in whole samples as plain text (the
// column heading names the unit), editable by dragging and typing.
class CorvaneDragControl : public TaJuceDragControl
{
public:
    CorvaneDragControl() : TaJuceDragControl({}) {}

    // Render thread.
    void render(int elapsedMs) override;
    // The typing box opens with what the control shows.
    juce::String getText() override;
};

// The delay control's typed-text converter: whole samples to the normalised
// delay; the control clamps the result to its range.
float convertStringToParam_Delay(const juce::String& text);

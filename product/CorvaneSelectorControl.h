#pragma once

#include "framework/controls/TaJuceSelectorControl.h"

// The group selector: while its list is open it asks the user to choose
// instead of showing the current group.
class CorvaneSelectorControl : public TaJuceSelectorControl
{
public:
    CorvaneSelectorControl() : TaJuceSelectorControl({}) {}

    juce::String getCurrentDisplayText() override;
};

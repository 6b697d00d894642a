#pragma once

#include <JuceHeader.h>

// Placeholder until the identity strings land.
inline juce::String getPluginShortName(int) { return "Corvane"; }
inline bool TaJuceHostIsProTools() { return false; }

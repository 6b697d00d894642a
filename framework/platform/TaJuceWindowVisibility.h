#pragma once

#include <JuceHeader.h>

// Whether any pixel of the component can be on screen: it has a size, it and
// its parents are visible, its window is not minimised, and the window system
// maps that window and every window above it. Hosts hide a closed plug-in
// window by unmapping their own window around it, which JUCE never hears of.
// Message thread.
bool TaJuceIsComponentOnScreen(const juce::Component& component);

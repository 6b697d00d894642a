#pragma once

#include <JuceHeader.h>

#include <vector>

// Highlighted text: which marker characters are removed from the source text,
// the two colours, and one mask bit per displayed character (set = highlight).
struct Highlighting
{
    juce::String markers;
    juce::Colour normalColour { juce::Colours::white };
    juce::Colour highlightColour { juce::Colours::white };
    std::vector<bool> mask;
};

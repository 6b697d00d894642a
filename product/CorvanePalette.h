#pragma once

#include <JuceHeader.h>

// The product's colours. The darker and hover shades are derived from the
// colours above them, so the order of these definitions matters.
inline const juce::Colour textCol = juce::Colour::fromRGB(255, 255, 255);
inline const juce::Colour textColDarker = textCol.darker(0.2f);
inline const juce::Colour offCol = juce::Colour::fromRGB(85, 85, 85);
inline const juce::Colour onCol = juce::Colour::fromRGB(247, 101, 20);
inline const juce::Colour offHoverCol = offCol.brighter(0.4f);
inline const juce::Colour onHoverCol = onCol.brighter(0.4f);
inline const juce::Colour noColour = juce::Colours::transparentBlack;

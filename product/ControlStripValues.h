#pragma once

#include <JuceHeader.h>

class CorvaneProcessor;

// One channel of one group member, exchanged between processor and editor.
struct ControlStripValues
{
    bool isReference = false;
    float delay = 0.0f;           // normalised: 1.0 = 240000 samples
    bool polarity = false;        // inverted
    bool bypass = false;
    CorvaneProcessor* processor = nullptr;
    int channel = 0;              // 0 or 1 within that instance
    juce::String trackName;
};

#include "product/CorvaneDragControl.h"

#include <cmath>

namespace
{
// Normalised delay 1.0 is this many samples.
constexpr float kfMaxDelaySamples = 240000.0f;

// nearbyint rounds halves to the even neighbour in the default mode.
juce::String samplesText(float value)
{
    return juce::String((int) std::nearbyint(value * kfMaxDelaySamples));
}
} // namespace

// Render thread.
void CorvaneDragControl::render(int)
{
    if (getWidth() == 0 || getHeight() == 0)
        return;
    drawString(samplesText(getValue()), nullptr);
    drawBorder();
}

juce::String CorvaneDragControl::getText()
{
    return samplesText(getValue());
}

float convertStringToParam_Delay(const juce::String& text)
{
    return (float) text.getIntValue() / kfMaxDelaySamples;
}

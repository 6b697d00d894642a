#include "product/CorvaneDragControl.h"

#include <cmath>

namespace
{
// Normalised delay 1.0 is this many samples.
constexpr float kfMaxDelaySamples = 240000.0f;
} // namespace

// Render thread.
void CorvaneDragControl::render(int)
{
    if (getWidth() == 0 || getHeight() == 0)
        return;
    // nearbyint rounds halves to the even neighbour in the default mode.
    const auto samples = (int) std::nearbyint(getValue() * kfMaxDelaySamples);
    drawString(juce::String(samples), nullptr);
    drawBorder();
}

float convertStringToParam_Delay(const juce::String& text)
{
    return (float) text.getIntValue() / kfMaxDelaySamples;
}

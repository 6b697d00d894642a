#pragma once

#include <JuceHeader.h>

// Small text helpers shared by the preset files and the diagnostics.
namespace TaJuceString
{
// Pads text on the left with '0' to the hexadecimal width of T (two digits
// per byte: 2 for a byte, 16 for a 64-bit integer). Longer text is left alone.
template <typename T>
void prependZeros(juce::String& text)
{
    constexpr int nWidth = (int) (2 * sizeof(T));
    if (text.length() < nWidth)
        text = juce::String::repeatedString("0", nWidth - text.length()) + text;
}
} // namespace TaJuceString

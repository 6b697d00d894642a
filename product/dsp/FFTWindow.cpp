/*
 * Builds a window table of length samples for one of five shapes at construction, zero-filled
 * first so unknown types and empty lengths leave zeros, then multiplies frames by it in place:
 * every channel of a buffer up to the shorter length, or a raw array of exactly length samples.
 */
#include "product/dsp/FFTWindow.h"

#include <cmath>

FFTWindow::FFTWindow(int lengthToUse, EWindowType typeToUse)
    : length(juce::jmax(0, lengthToUse)), type(typeToUse)
{
    generateAndCacheWindow();
}

FFTWindow::~FFTWindow() = default;

void FFTWindow::generateAndCacheWindow()
{
    table.free();
    table.calloc(static_cast<size_t>(length));

    // The coefficients are single-precision constants evaluated in double precision.
    const auto c = [](float coefficient) { return static_cast<double>(coefficient); };

    // Decides only the single-point case; for longer tables the switch's default leaves the zeros
    // in place.
    const bool known = type >= eRectangular && type <= eBlackmanHarris;

    // x = 2 pi n / (length - 1) has no meaning for a single point; like the
    // common window libraries we make that point 1 so the frame passes unchanged.
    if (length == 1)
    {
        table[0] = known ? 1.0f : 0.0f;
        return;
    }

    for (int n = 0; n < length; ++n)
    {
        // x runs from 0 to 2 pi so both ends match: for length 5 Hann, n = 2 gives x = pi and w =
        // 1, while n = 0 and n = 4 give 0.
        const double x = 2.0 * juce::MathConstants<double>::pi * n / (length - 1);
        double w = 0.0;

        switch (type)
        {
            case eRectangular:    w = 1.0; break;
            case eHamming:        w = c(0.53836f) - c(0.46164f) * std::cos(x); break;
            case eHann:           w = c(0.5f) - c(0.5f) * std::cos(x); break;
            case eBlackman:       w = c(0.42f) - c(0.5f) * std::cos(x) + c(0.08f) * std::cos(2.0 * x); break;
            case eBlackmanHarris: w = c(0.35875f) - c(0.48829f) * std::cos(x) + c(0.14128f) * std::cos(2.0 * x)
                                      - c(0.01168f) * std::cos(3.0 * x); break;
            default:              w = 0.0; break;
        }

        table[n] = static_cast<float>(w);
    }
}

void FFTWindow::applyWindow(juce::AudioBuffer<float>& buffer) const
{
    // A 1024-point window on a 512-sample buffer touches only those 512 samples.
    const int numSamples = juce::jmin(length, buffer.getNumSamples());

    if (numSamples <= 0)
        return;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        juce::FloatVectorOperations::multiply(buffer.getWritePointer(channel), table.get(), numSamples);
}

void FFTWindow::applyWindow(float* data) const
{
    if (data != nullptr && length > 0)
        juce::FloatVectorOperations::multiply(data, table.get(), length);
}

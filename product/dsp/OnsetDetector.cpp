#include "product/dsp/OnsetDetector.h"

#include <cmath>
#include <vector>

namespace
{
// Frames before and after a frame that make up its neighbourhood, and the
// divisor and floor of the threshold drawn from it.
constexpr int kFramesBefore = 15;
constexpr int kFramesAfter = 5;
constexpr float kThresholdDivisor = 21.0f;
constexpr float kThresholdFloor = 1.5f;
}

OnsetDetector::OnsetDetector(int M)
    : FreqDomainOperator(M),
      onsetWindow(M, FFTWindow::eHamming)
{
}

OnsetDetector::~OnsetDetector() = default;

juce::Array<int> OnsetDetector::detectOnsets(const juce::AudioBuffer<float>& buffer, int hop)
{
    juce::Array<int> onsets;

    const int M = getFFTSize();
    const int numSamples = buffer.getNumSamples();

    if (hop <= 0 || M < hop || buffer.getNumChannels() < 1 || numSamples <= 0)
        return onsets;

    const int numBins = M / 2 + 1;
    const int numFrames = static_cast<int>((static_cast<juce::int64>(numSamples) + hop - 1) / hop);

    // Only each frame's magnitudes are needed for the next one's flux, so the
    // previous magnitudes are kept instead of every frame's spectrum.
    juce::AudioBuffer<float> frame(1, M);
    Spectrum::Ptr spectrum(new Spectrum(numBins));
    std::vector<double> previousMagnitudes(static_cast<size_t>(numBins), 0.0);
    std::vector<double> flux(static_cast<size_t>(numFrames), 0.0);

    for (int i = 0; i < numFrames; ++i)
    {
        const int start = i * hop;

        // Each frame holds the hop's new samples at the start of the window; the rest stays zero.
        frame.clear();
        frame.copyFrom(0, 0, buffer, 0, start, juce::jmin(hop, numSamples - start));
        onsetWindow.applyWindow(frame);

        if (! doFFT(frame, spectrum))
        {
            jassertfalse; // used by two callers at once, or an FFT size the pool does not serve
            return {};
        }

        const auto* bins = spectrum->getChannel(0);
        double rise = 0.0;

        for (int k = 0; k < numBins; ++k)
        {
            const double magnitude = std::sqrt(bins[k].re * bins[k].re + bins[k].im * bins[k].im);
            rise += juce::jmax(0.0, magnitude - previousMagnitudes[static_cast<size_t>(k)]);
            previousMagnitudes[static_cast<size_t>(k)] = magnitude;
        }

        flux[static_cast<size_t>(i)] = rise;
    }

    for (int i = 0; i < numFrames; ++i)
    {
        const int lo = juce::jmax(i - kFramesBefore, 0);
        const int hi = juce::jmin(i + kFramesAfter, numFrames - 1);
        double sum = 0.0;

        for (int j = lo; j < hi; ++j)
            sum += flux[static_cast<size_t>(j)];

        const float threshold = static_cast<float>(sum) / kThresholdDivisor + kThresholdFloor;

        if (flux[static_cast<size_t>(i)] >= threshold)
            onsets.add(i * hop);
    }

    return onsets;
}

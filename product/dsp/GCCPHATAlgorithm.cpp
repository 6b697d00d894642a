#include "product/dsp/GCCPHATAlgorithm.h"

#include "product/dsp/FFTObjectPool.h"

#include <cmath>

GCCPHATAlgorithm::GCCPHATAlgorithm(int M)
    : FreqDomainOperator(M),
      refSpectrum(new Spectrum(juce::jmax(0, M) / 2 + 1)),
      otherSpectrum(new Spectrum(juce::jmax(0, M) / 2 + 1)),
      fftSize(juce::jmax(0, M)),
      otherWindow(new FFTWindow(fftSize / 2, FFTWindow::eHann)),
      refWindow(new FFTWindow(fftSize / 2 + 1, FFTWindow::eHann)),
      crossSpectrum(new Spectrum(fftSize / 2 + 1)),
      correlation(1, fftSize)
{
    refFrame.calloc(static_cast<size_t>(fftSize));
    otherFrame.calloc(static_cast<size_t>(fftSize));
}

GCCPHATAlgorithm::~GCCPHATAlgorithm() = default;

GccPhatResult GCCPHATAlgorithm::performGCCPHAT(const float* first, const float* second)
{
    const int M = fftSize;
    const int h = M / 2;

    if (first == nullptr || second == nullptr || M != getFFTSize() || FFTObjectPool::getOrderForLength(M) < 0)
        return {};

    // Each stretch is windowed and zero-padded to twice its length, so the
    // circular correlation does not wrap for lags shorter than half the FFT size.
    juce::FloatVectorOperations::clear(refFrame.get(), M);
    juce::FloatVectorOperations::clear(otherFrame.get(), M);
    juce::FloatVectorOperations::copy(refFrame.get(), first, h + 1);
    juce::FloatVectorOperations::copy(otherFrame.get(), second, h);
    refWindow->applyWindow(refFrame.get());
    otherWindow->applyWindow(otherFrame.get());

    refSpectrum->clear();
    otherSpectrum->clear();

    if (! doFFT(refFrame.get(), refSpectrum->data.get(), M) || ! doFFT(otherFrame.get(), otherSpectrum->data.get(), M))
    {
        jassertfalse; // used by two callers at once
        return {};
    }

    auto* ref = refSpectrum->data.get();
    const auto* other = otherSpectrum->data.get();
    auto* cross = crossSpectrum->data.get();

    for (int k = 0; k <= h; ++k)
        ref[k].im = -ref[k].im;

    // Cross-spectrum reduced to its phase; a bin without energy carries no phase.
    for (int k = 0; k <= h; ++k)
    {
        const double re = ref[k].re * other[k].re - ref[k].im * other[k].im;
        const double im = ref[k].re * other[k].im + ref[k].im * other[k].re;
        const double magnitude = std::sqrt(re * re + im * im);

        cross[k] = magnitude == 0.0 ? ComplexType<double> {} : ComplexType<double> { re / magnitude, im / magnitude };
    }

    if (! doIFFT(correlation, crossSpectrum))
    {
        jassertfalse;
        return {};
    }

    const float* r = correlation.getReadPointer(0);
    int best = 0;

    for (int i = 1; i < M; ++i)
        if (std::abs(r[i]) > std::abs(r[best]))
            best = i;

    GccPhatResult result;
    result.peak = r[best];
    result.lag = best > h ? best - M : best;
    result.inverted = result.peak < 0.0f;
    return result;
}

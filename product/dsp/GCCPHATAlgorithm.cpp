#include "product/dsp/GCCPHATAlgorithm.h"

#include "product/dsp/FFTObjectPool.h"

#include <cmath>

namespace
{
// The first index whose magnitude no later one exceeds: the largest magnitude
// is found in one vectorised pass, then its first place. Values that never
// compare (NaN) take the one-at-a-time search.
int firstIndexOfLargestMagnitude(const float* r, int n)
{
    if (n <= 0)
        return 0;

    if (std::isnan(r[0]))
        return 0;   // nothing compares larger than it, so it stays the choice

    const auto range = juce::FloatVectorOperations::findMinAndMax(r, n);
    const float largest = juce::jmax(std::abs(range.getStart()), std::abs(range.getEnd()));
    if (std::abs(r[0]) >= largest)
        return 0;
    for (int i = 1; i < n; ++i)
        if (std::abs(r[i]) == largest)
            return i;

    int best = 0;
    for (int i = 1; i < n; ++i)
        if (std::abs(r[i]) > std::abs(r[best]))
            best = i;
    return best;
}
}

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
    if (! transformFirst(first, *refSpectrum) || ! transformSecond(second, *otherSpectrum))
        return {};
    return correlate(*refSpectrum, *otherSpectrum);
}

bool GCCPHATAlgorithm::isUsable() const
{
    return fftSize == getFFTSize() && FFTObjectPool::getOrderForLength(fftSize) >= 0;
}

bool GCCPHATAlgorithm::transformFirst(const float* first, Spectrum& out)
{
    const int M = fftSize;
    const int h = M / 2;
    if (first == nullptr || ! isUsable() || out.numBins != h + 1)
        return false;

    // Each stretch is windowed and zero-padded to twice its length, so the
    // circular correlation does not wrap for lags shorter than half the FFT
    // size. Only the padding is cleared: the stretch overwrites the rest, and
    // the transform writes every bin.
    juce::FloatVectorOperations::copy(refFrame.get(), first, h + 1);
    juce::FloatVectorOperations::clear(refFrame.get() + h + 1, M - h - 1);
    refWindow->applyWindow(refFrame.get());
    if (! doFFT(refFrame.get(), out.data.get(), M))
    {
        jassertfalse; // used by two callers at once
        return false;
    }

    // Kept conjugated: the cross-spectrum takes it so.
    auto* bins = out.data.get();
    for (int k = 0; k <= h; ++k)
        bins[k].im = -bins[k].im;
    return true;
}

bool GCCPHATAlgorithm::transformSecond(const float* second, Spectrum& out)
{
    const int M = fftSize;
    const int h = M / 2;
    if (second == nullptr || ! isUsable() || out.numBins != h + 1)
        return false;

    juce::FloatVectorOperations::copy(otherFrame.get(), second, h);
    juce::FloatVectorOperations::clear(otherFrame.get() + h, M - h);
    otherWindow->applyWindow(otherFrame.get());
    if (! doFFT(otherFrame.get(), out.data.get(), M))
    {
        jassertfalse; // used by two callers at once
        return false;
    }
    return true;
}

GccPhatResult GCCPHATAlgorithm::correlate(const Spectrum& firstSpectrum, const Spectrum& secondSpectrum)
{
    const int M = fftSize;
    const int h = M / 2;
    if (! isUsable() || firstSpectrum.numBins != h + 1 || secondSpectrum.numBins != h + 1)
        return {};

    const auto* ref = firstSpectrum.data.get();
    const auto* other = secondSpectrum.data.get();
    auto* cross = crossSpectrum->data.get();

    // Cross-spectrum reduced to its phase; a bin without energy carries no
    // phase. Both parts are divided unconditionally (by 1 for a silent bin),
    // so the compiler does the two divisions of a bin as one vector operation.
    for (int k = 0; k <= h; ++k)
    {
        const double re = ref[k].re * other[k].re - ref[k].im * other[k].im;
        const double im = ref[k].re * other[k].im + ref[k].im * other[k].re;
        const double magnitude = std::sqrt(re * re + im * im);
        const bool silent = magnitude == 0.0;
        const double divisor = silent ? 1.0 : magnitude;
        const double phaseRe = re / divisor;
        const double phaseIm = im / divisor;
        cross[k].re = silent ? 0.0 : phaseRe;
        cross[k].im = silent ? 0.0 : phaseIm;
    }

    if (! doIFFT(correlation, crossSpectrum))
    {
        jassertfalse;
        return {};
    }

    const float* r = correlation.getReadPointer(0);
    const int best = firstIndexOfLargestMagnitude(r, M);

    GccPhatResult result;
    result.peak = r[best];
    result.lag = best > h ? best - M : best;
    result.inverted = result.peak < 0.0f;
    return result;
}

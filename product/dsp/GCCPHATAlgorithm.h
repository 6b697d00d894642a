#pragma once

#include "product/dsp/FFTWindow.h"
#include "product/dsp/FreqDomainOperator.h"
#include "product/dsp/GccPhatResult.h"

// Measures the offset and polarity between two stretches of audio by
// generalised cross-correlation with phase transform: the cross-spectrum of
// the two windowed, zero-padded stretches is reduced to its phase and
// transformed back; the largest magnitude gives the lag, its sign the polarity.
//
// One call at a time per object; it allocates nothing per call. Never used on
// the audio thread.
class GCCPHATAlgorithm : public FreqDomainOperator
{
public:
    // M: the FFT size, a length the FFT pool serves (the alignment uses 32768).
    explicit GCCPHATAlgorithm(int M);
    ~GCCPHATAlgorithm() override;

    // Reads M/2 + 1 samples from `first` and M/2 samples from `second`. The
    // lag lies in -(M/2 - 1) .. M/2. Missing input or an FFT size the pool
    // does not serve gives lag 0, not inverted, peak 0 (no correlation).
    GccPhatResult performGCCPHAT(const float* first, const float* second);

    // performGCCPHAT in its two steps, for a caller that correlates one
    // stretch with many: the spectrum of a first stretch (M/2 + 1 samples,
    // kept conjugated) or of a second one (M/2 samples) into a store of
    // M/2 + 1 bins, false when it cannot be made; then the correlation of two
    // such spectra, the same result as performGCCPHAT on their stretches.
    bool transformFirst(const float* first, Spectrum& out);
    bool transformSecond(const float* second, Spectrum& out);
    GccPhatResult correlate(const Spectrum& firstSpectrum, const Spectrum& secondSpectrum);
    Spectrum::Ptr makeSpectrum() const { return new Spectrum(fftSize / 2 + 1); }

private:
    bool isUsable() const;

    Spectrum::Ptr refSpectrum;
    Spectrum::Ptr otherSpectrum;
    juce::HeapBlock<float> refFrame;
    juce::HeapBlock<float> otherFrame;
    int fftSize;
    FFTWindow::Ptr otherWindow;
    FFTWindow::Ptr refWindow;

    // Made once so a correlation allocates nothing: the phase-transformed
    // cross-spectrum and its transform back.
    Spectrum::Ptr crossSpectrum;
    juce::AudioBuffer<float> correlation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(GCCPHATAlgorithm)
};

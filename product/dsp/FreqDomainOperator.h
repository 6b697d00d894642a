#pragma once

#include "product/dsp/ComplexType.h"
#include "product/dsp/FreqDataStore.h"
#include "product/dsp/RealFFTWrapperType.h"

#include <atomic>
#include <memory>

// Base of the spectral analysers: owns one set of working arrays of FFT size
// M and converts between float audio and complex spectra of M/2 + 1 bins with
// the pooled real FFT.
//
// An operator serves one caller at a time. Its working arrays are lent for
// the length of one transform; a second caller arriving meanwhile gets
// nothing done (the call returns false) instead of waiting. Never used on the
// audio thread.
class FreqDomainOperator : public juce::ReferenceCountedObject
{
public:
    using FFTWrapper = RealFFTWrapperType<double, float>;
    using Spectrum = FreqDataStore<ComplexType<double>>;

    ~FreqDomainOperator() override;

    // Replaces the working arrays by new ones of size M, waiting while a
    // transform still uses the old ones. M should be a length the FFT pool
    // serves (a power of two from 256 to 131072); with any other M every
    // transform returns false.
    void setFFTSize(int M);

    int getFFTSize() const noexcept;

    // Transforms M floats from `in` into M/2 + 1 bins of `out`. M must equal
    // the FFT size. False, with `out` untouched, when it does not, when the
    // working arrays are lent or when the size is not a pooled length.
    bool doFFT(const float* in, ComplexType<double>* out, int M);

    // Transforms the first M samples of each channel of `in` into the same
    // channel of `out`, where M = 2 x (out's numBins - 1) must equal the FFT
    // size. Channels beyond those of the shorter side are not touched. False
    // when nothing could be transformed.
    bool doFFT(const juce::AudioBuffer<float>& in, const Spectrum::Ptr& out);

    // Inverse of each channel of `in` into the first M samples of the same
    // channel of `out`, scaled by 1/M, with M as for doFFT.
    bool doIFFT(juce::AudioBuffer<float>& out, const Spectrum::Ptr& in);

protected:
    explicit FreqDomainOperator(int M);

    // The working arrays while nobody uses them; null while they are lent.
    std::atomic<FFTWrapper*> availableFft { nullptr };

    // The working arrays this operator owns and deletes.
    std::unique_ptr<FFTWrapper> ownedFft;

private:
    bool transformChannel(const float* in, ComplexType<double>* out, FFTWrapper& fft);
    bool inverseChannel(const ComplexType<double>* in, float* out, FFTWrapper& fft);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FreqDomainOperator)
};

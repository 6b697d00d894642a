#pragma once

#include "product/dsp/FftwRealPlan.h"

// One pooled real FFT of fixed length M: the shared plans of its length plus
// working arrays of its own, so objects of the same length can transform on
// different threads at once. Only the thread that borrowed it from the pool
// may use it.
//
// Packed layout of M real values (spectrum side): element 0 is the real part
// of bin 0, element M/2 the real part of bin M/2, and for k = 1 .. M/2 - 1
// element k is the real part and element M/2 + k the imaginary part of bin k.
// The forward transform uses exp(-i...) and neither direction scales.
class RealFftObject
{
public:
    // Allocates the working arrays; the plan must outlive the object.
    explicit RealFftObject(const FftwRealPlan& plan);
    ~RealFftObject();

    int getLength() const noexcept { return m_nLength; }

    // M real values from `in` -> packed spectrum in `out`. `in` and `out` may be the same array.
    void doFft(const double* in, double* out) noexcept;

    // Packed spectrum from `in` -> M real values in `out`, not scaled. `in` is left as it was.
    void doIfft(const double* in, double* out) noexcept;

private:
    const FftwRealPlan& m_plan;
    int m_nLength;
    double* m_pTimeBuffer = nullptr;
    fftw_complex* m_pSpectrum = nullptr;

    RealFftObject(const RealFftObject&) = delete;
    RealFftObject& operator=(const RealFftObject&) = delete;
};

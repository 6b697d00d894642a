#pragma once

#include <fftw3.h>

// The forward (real to complex) and inverse (complex to real) FFTW plans of
// one transform length, double precision, out of place.
//
// FFTW's planner is not thread-safe, so a plan is made and destroyed only
// under the FFT pool's planner lock. Executing it is thread-safe: any number
// of threads may run it at once, each on its own pair of arrays allocated
// with fftw_malloc (same alignment as the planning arrays).
class FftwRealPlan
{
public:
    explicit FftwRealPlan(int length);
    ~FftwRealPlan();

    int getLength() const noexcept { return m_nLength; }

    // False when FFTW could not plan this length; the plan must not be executed then.
    bool isValid() const noexcept { return m_pForward != nullptr && m_pInverse != nullptr; }

    // length real values -> length / 2 + 1 complex bins, not scaled.
    void forward(double* in, fftw_complex* out) const noexcept;

    // length / 2 + 1 complex bins -> length real values, not scaled. Overwrites `in`.
    void inverse(fftw_complex* in, double* out) const noexcept;

private:
    int m_nLength;
    fftw_plan m_pForward = nullptr;
    fftw_plan m_pInverse = nullptr;

    FftwRealPlan(const FftwRealPlan&) = delete;
    FftwRealPlan& operator=(const FftwRealPlan&) = delete;
};

#include "product/dsp/FftwRealPlan.h"

namespace
{
// The pool's own lock keeps this plug-in's planning in order, but libfftw3 is
// one shared library in the host process: another plug-in may plan or destroy
// a plan at the same moment. FFTW's threads library puts its planner under a
// lock of its own; once per process, before the first plan.
void makePlannerThreadSafe()
{
    static const bool s_bDone = [] {
        fftw_make_planner_thread_safe();
        return true;
    }();
    (void) s_bDone;
}
} // namespace

FftwRealPlan::FftwRealPlan(int length)
    : m_nLength(length)
{
    if (length < 2)
        return;

    makePlannerThreadSafe();

    // Planning needs arrays of the alignment the transforms will use later.
    // FFTW_ESTIMATE does not touch them and plans in microseconds, so a length's
    // first use stays cheap and its result reproducible.
    auto* pReal = static_cast<double*>(fftw_malloc(sizeof(double) * static_cast<size_t>(length)));
    auto* pSpectrum = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * static_cast<size_t>(length / 2 + 1)));

    if (pReal != nullptr && pSpectrum != nullptr)
    {
        m_pForward = fftw_plan_dft_r2c_1d(length, pReal, pSpectrum, FFTW_ESTIMATE);
        m_pInverse = fftw_plan_dft_c2r_1d(length, pSpectrum, pReal, FFTW_ESTIMATE);
    }

    fftw_free(pSpectrum);
    fftw_free(pReal);
}

FftwRealPlan::~FftwRealPlan()
{
    if (m_pInverse != nullptr)
        fftw_destroy_plan(m_pInverse);

    if (m_pForward != nullptr)
        fftw_destroy_plan(m_pForward);
}

void FftwRealPlan::forward(double* in, fftw_complex* out) const noexcept
{
    fftw_execute_dft_r2c(m_pForward, in, out);
}

void FftwRealPlan::inverse(fftw_complex* in, double* out) const noexcept
{
    fftw_execute_dft_c2r(m_pInverse, in, out);
}

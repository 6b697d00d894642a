/*
 * Wraps a shared plan with working arrays of its own. Each transform copies the caller's data into
 * these arrays, runs the plan on them and copies the result out, converting between FFTW's complex
 * bins and the packed real layout.
 */
#include "product/dsp/RealFftObject.h"

#include <algorithm>
#include <new>

RealFftObject::RealFftObject(const FftwRealPlan& plan)
    : m_plan(plan), m_nLength(plan.getLength())
{
    // fftw_malloc gives the alignment the plan was made with, which FFTW's
    // new-array execute calls require.
    m_pTimeBuffer = static_cast<double*>(fftw_malloc(sizeof(double) * static_cast<size_t>(m_nLength)));
    m_pSpectrum = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * static_cast<size_t>(m_nLength / 2 + 1)));

    if (m_pTimeBuffer == nullptr || m_pSpectrum == nullptr)
    {
        fftw_free(m_pSpectrum);
        fftw_free(m_pTimeBuffer);
        // Both arrays are freed here because the destructor does not run for an object whose
        // constructor throws.
        throw std::bad_alloc();
    }
}

RealFftObject::~RealFftObject()
{
    fftw_free(m_pSpectrum);
    fftw_free(m_pTimeBuffer);
}

void RealFftObject::doFft(const double* in, double* out) noexcept
{
    const int h = m_nLength / 2;

    // Copying first lets in and out alias and keeps in unchanged.
    std::copy(in, in + m_nLength, m_pTimeBuffer);
    m_plan.forward(m_pTimeBuffer, m_pSpectrum);

    out[0] = m_pSpectrum[0][0];
    out[h] = m_pSpectrum[h][0];

    for (int k = 1; k < h; ++k)
    {
        out[k] = m_pSpectrum[k][0];
        out[h + k] = m_pSpectrum[k][1];
    }
}

void RealFftObject::doIfft(const double* in, double* out) noexcept
{
    const int h = m_nLength / 2;

    m_pSpectrum[0][0] = in[0];
    // The imaginary parts of bins 0 and M/2 are not in the packed layout and are set to zero.
    m_pSpectrum[0][1] = 0.0;
    m_pSpectrum[h][0] = in[h];
    m_pSpectrum[h][1] = 0.0;

    for (int k = 1; k < h; ++k)
    {
        m_pSpectrum[k][0] = in[k];
        m_pSpectrum[k][1] = in[h + k];
    }

    m_plan.inverse(m_pSpectrum, m_pTimeBuffer);
    std::copy(m_pTimeBuffer, m_pTimeBuffer + m_nLength, out);
}

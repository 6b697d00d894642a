/*
 * Converts float audio to double-precision complex spectra and back through a packed real FFT,
 * borrowing one set of working arrays per call. Each transform takes the arrays out of an atomic
 * slot for its whole duration, so a concurrent caller finds the slot empty and fails instead of
 * sharing them. Resizing waits until they are back before swapping in new ones. Per channel,
 * samples are widened into the time array, transformed into the packed array and unpacked into
 * bins, or the reverse for the inverse.
 */
#include "product/dsp/FreqDomainOperator.h"

#include "product/dsp/FFTObjectPool.h"

#include <thread>

namespace
{
// Lends an operator's working arrays for one call and puts them back after it.
class ScopedWrapperLoan
{
public:
    // Taking the arrays by exchange with null leaves the slot empty, which is what makes a second
    // caller see nullptr.
    explicit ScopedWrapperLoan(std::atomic<FreqDomainOperator::FFTWrapper*>& slotToUse)
        : slot(slotToUse), wrapper(slotToUse.exchange(nullptr, std::memory_order_acquire)) {}

    ~ScopedWrapperLoan()
    {
        // A loan that got nothing puts nothing back, so it cannot overwrite arrays another caller
        // still holds.
        if (wrapper != nullptr)
            slot.exchange(wrapper, std::memory_order_release);
    }

    FreqDomainOperator::FFTWrapper* get() const noexcept { return wrapper; }

private:
    std::atomic<FreqDomainOperator::FFTWrapper*>& slot;
    FreqDomainOperator::FFTWrapper* wrapper;
};

bool isUsableSize(int M) noexcept
{
    return FFTObjectPool::getOrderForLength(M) >= 0;
}
}

FreqDomainOperator::FreqDomainOperator(int M)
    : ownedFft(std::make_unique<FFTWrapper>())
{
    // The slot starts on the empty size-0 wrapper so setFFTSize's swap below succeeds at once.
    availableFft.store(ownedFft.get());
    setFFTSize(M);
}

FreqDomainOperator::~FreqDomainOperator() = default;

void FreqDomainOperator::setFFTSize(int M)
{
    jassert(isUsableSize(M));

    auto fresh = std::make_unique<FFTWrapper>(M);
    auto* previous = ownedFft.get();

    // Swap only while the old arrays are back home, so no transform still writes into them.
    for (auto* expected = previous;
         ! availableFft.compare_exchange_weak(expected, fresh.get(), std::memory_order_acq_rel);
         expected = previous)
        std::this_thread::yield();

    // On failure compare_exchange_weak writes the slot's value (null while lent) into expected, so
    // the loop resets it to previous each round. Once the swap succeeds nobody holds the old
    // arrays, and replacing ownedFft frees them.
    ownedFft = std::move(fresh);
}

int FreqDomainOperator::getFFTSize() const noexcept
{
    return ownedFft != nullptr ? ownedFft->size : 0;
}

bool FreqDomainOperator::transformChannel(const float* in, ComplexType<double>* out, FFTWrapper& fft)
{
    const int M = fft.size;
    const int h = M / 2;

    for (int i = 0; i < M; ++i)
        fft.timeBuffer[i] = static_cast<double>(in[i]);

    if (! fft_object_do_fft(M, fft.freqBuffer.get(), fft.timeBuffer.get()))
        return false;

    const double* packed = fft.freqBuffer.get();

    // Bins 0 and M/2 take only a real part from the packed array; each bin k between them reads
    // its real part at k and its imaginary part at M/2 + k.
    out[0] = { packed[0], 0.0 };
    out[h] = { packed[h], 0.0 };

    for (int k = 1; k < h; ++k)
        out[k] = { packed[k], packed[h + k] };

    return true;
}

bool FreqDomainOperator::inverseChannel(const ComplexType<double>* in, float* out, FFTWrapper& fft)
{
    const int M = fft.size;
    const int h = M / 2;
    double* packed = fft.freqBuffer.get();

    packed[0] = in[0].re;
    packed[h] = in[h].re;

    for (int k = 1; k < h; ++k)
    {
        packed[k] = in[k].re;
        packed[h + k] = in[k].im;
    }

    if (! fft_object_do_ifft(M, packed, fft.timeBuffer.get()))
        return false;

    fft_object_rescale(M, fft.timeBuffer.get());

    for (int i = 0; i < M; ++i)
        out[i] = static_cast<float>(fft.timeBuffer[i]);

    return true;
}

bool FreqDomainOperator::doFFT(const float* in, ComplexType<double>* out, int M)
{
    const ScopedWrapperLoan loan(availableFft);
    auto* fft = loan.get();

    if (fft == nullptr || in == nullptr || out == nullptr || M != fft->size || ! isUsableSize(M))
        return false;

    return transformChannel(in, out, *fft);
}

bool FreqDomainOperator::doFFT(const juce::AudioBuffer<float>& in, const Spectrum::Ptr& out)
{
    if (out == nullptr)
        return false;

    const ScopedWrapperLoan loan(availableFft);
    auto* fft = loan.get();
    // numBins 1025 gives M = 2048; a store of no bins gives -2, which no wrapper size matches.
    const int M = 2 * (out->numBins - 1);

    if (fft == nullptr || M != fft->size || ! isUsableSize(M) || in.getNumSamples() < M)
        return false;

    const int numChannels = juce::jmin(in.getNumChannels(), out->numChannels);
    bool done = numChannels > 0;

    for (int channel = 0; channel < numChannels; ++channel)
        done = transformChannel(in.getReadPointer(channel), out->getChannel(channel), *fft) && done;

    return done;
}

bool FreqDomainOperator::doIFFT(juce::AudioBuffer<float>& out, const Spectrum::Ptr& in)
{
    if (in == nullptr)
        return false;

    const ScopedWrapperLoan loan(availableFft);
    auto* fft = loan.get();
    const int M = 2 * (in->numBins - 1);

    if (fft == nullptr || M != fft->size || ! isUsableSize(M) || out.getNumSamples() < M)
        return false;

    const int numChannels = juce::jmin(out.getNumChannels(), in->numChannels);
    bool done = numChannels > 0;

    for (int channel = 0; channel < numChannels; ++channel)
        done = inverseChannel(in->getChannel(channel), out.getWritePointer(channel), *fft) && done;

    return done;
}

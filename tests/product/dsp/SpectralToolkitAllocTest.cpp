// Once a length has been used, the pooled transforms and a correlation must
// allocate nothing: the alignment runs many of them back to back.

#include "product/dsp/FFTObjectPool.h"
#include "product/dsp/GCCPHATAlgorithm.h"
#include "support/AllocationCounter.h"
#include "support/DspTestSignals.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Counts the allocations the calling thread makes while `work` runs.
template <typename Work>
int countAllocations(Work&& work)
{
    AllocationCounter::Scope counting;
    work();
    return (int) counting.count();
}
}

TEST(SpectralToolkitAlloc, CountingSeesAnAllocation)
{
    // Guards the guard: without this, a broken interposition would pass everything below.
    const int count = countAllocations([] {
        void* volatile block = std::malloc(64);
        std::free(block);
        std::vector<double>* volatile vector = new std::vector<double>(1000);
        delete vector;
    });

    EXPECT_GE(count, 2);
}

TEST(SpectralToolkitAlloc, PooledTransformsAllocateNothingOnceALengthIsInUse)
{
    constexpr int M = 32768;
    auto signal = DspTestSignals::whiteNoiseDouble(M, 1);
    std::vector<double> spectrum(M);

    ASSERT_TRUE(fft_object_do_fft(M, spectrum.data(), signal.data())); // makes the plan and the first object

    const int count = countAllocations([&] {
        for (int i = 0; i < 10; ++i)
        {
            fft_object_do_fft(M, spectrum.data(), signal.data());
            fft_object_do_ifft(M, spectrum.data(), signal.data());
            fft_object_rescale(M, signal.data());
        }
    });

    EXPECT_EQ(count, 0);
}

TEST(SpectralToolkitAlloc, CorrelationAllocatesNothingPerCall)
{
    constexpr int M = 32768;
    const auto first = DspTestSignals::whiteNoise(M, 2);
    const auto second = DspTestSignals::whiteNoise(M, 3);
    GCCPHATAlgorithm gccPhat(M);
    gccPhat.performGCCPHAT(first.data(), second.data());

    GccPhatResult result;
    const int count = countAllocations([&] {
        for (int i = 0; i < 5; ++i)
            result = gccPhat.performGCCPHAT(first.data(), second.data());
    });

    EXPECT_EQ(count, 0);
    EXPECT_EQ(gccPhat.performGCCPHAT(first.data(), first.data()).lag, 0);
}

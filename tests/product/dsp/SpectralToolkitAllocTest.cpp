// Once a length has been used, the pooled transforms and a correlation must
// allocate nothing: the alignment runs many of them back to back. This binary
// interposes the C allocator (which operator new also goes through) and counts
// the calls made by the test's own thread while it measures.

#include "product/dsp/FFTObjectPool.h"
#include "product/dsp/GCCPHATAlgorithm.h"
#include "support/DspTestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <vector>

extern "C"
{
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace
{
thread_local bool t_bCounting = false;
std::atomic<int> g_nAllocations { 0 };

void noteAllocation() noexcept
{
    if (t_bCounting)
        ++g_nAllocations;
}

// Counts the allocations the calling thread makes while `work` runs.
template <typename Work>
int countAllocations(Work&& work)
{
    g_nAllocations = 0;
    t_bCounting = true;
    work();
    t_bCounting = false;
    return g_nAllocations.load();
}
}

extern "C"
{
void* malloc(size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc(pointer, size);
}

void* memalign(size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size)
{
    noteAllocation();

    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    *result = __libc_memalign(alignment, size);
    return *result != nullptr || size == 0 ? 0 : ENOMEM;
}

void free(void* pointer)
{
    __libc_free(pointer);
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

#pragma once

// Counts heap allocations made by one thread, for the *AllocTest binaries
// that check real-time code. It replaces malloc, calloc, realloc and the
// aligned allocators (which operator new, JUCE's HeapBlock and FFTW reach), so
// include it in exactly one source file of a binary.

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);

namespace AllocationCounter
{
std::atomic<long> g_nAllocations { 0 };
thread_local bool t_bCounting = false;

// A place for a debugger breakpoint that finds the caller of a counted allocation.
__attribute__((noinline)) void onCountedAllocation()
{
    asm volatile("");
}

inline void note()
{
    if (t_bCounting)
    {
        g_nAllocations.fetch_add(1, std::memory_order_relaxed);
        onCountedAllocation();
    }
}

// Counts the allocations of the calling thread while it lives.
class Scope
{
public:
    Scope() : m_nStart(g_nAllocations.load()) { t_bCounting = true; }
    ~Scope() { t_bCounting = false; }
    long count() const { return g_nAllocations.load() - m_nStart; }

private:
    long m_nStart;
};
}

extern "C" void* malloc(size_t size) noexcept
{
    AllocationCounter::note();
    return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size) noexcept
{
    AllocationCounter::note();
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* p, size_t size) noexcept
{
    AllocationCounter::note();
    return __libc_realloc(p, size);
}

extern "C" void* memalign(size_t alignment, size_t size) noexcept
{
    AllocationCounter::note();
    return __libc_memalign(alignment, size);
}

extern "C" void* aligned_alloc(size_t alignment, size_t size) noexcept
{
    AllocationCounter::note();
    return __libc_memalign(alignment, size);
}

extern "C" int posix_memalign(void** result, size_t alignment, size_t size) noexcept
{
    AllocationCounter::note();
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    *result = __libc_memalign(alignment, size);
    return *result != nullptr || size == 0 ? 0 : ENOMEM;
}

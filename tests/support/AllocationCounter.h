#pragma once

// Counts heap calls (allocations and frees) made by one thread, for the
// *AllocTest binaries that check real-time code. Include it in exactly one
// source file of a binary.
//
// In a normal build it replaces malloc, calloc, realloc, free and the aligned
// allocators (which operator new, JUCE's HeapBlock and FFTW reach). Under
// AddressSanitizer or ThreadSanitizer the sanitizer owns those functions, so
// the counter listens through the sanitizer's allocation hooks instead.
//
// A test may narrow what counts with setFilter (for example to calls made
// from inside one loaded module); the filter runs for each call of a counting
// thread and may itself allocate (that is not counted).

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    #define CORVANE_COUNT_THROUGH_SANITIZER 1
#elif defined(__has_feature)
    #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
        #define CORVANE_COUNT_THROUGH_SANITIZER 1
    #endif
#endif

#if CORVANE_COUNT_THROUGH_SANITIZER
// The sanitizers' runtime has it; GCC ships no header that declares it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                                         void (*freeHook)(const volatile void*));
#else
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);
extern "C" void __libc_free(void*);
#endif

namespace AllocationCounter
{
std::atomic<long> g_nAllocations { 0 };
std::atomic<long> g_nFrees { 0 };
std::atomic<bool (*)()> g_pFilter { nullptr };
thread_local bool t_bCounting = false;
thread_local bool t_bInFilter = false;

// A place for a debugger breakpoint that finds the caller of a counted call.
__attribute__((noinline)) void onCountedCall()
{
    asm volatile("");
}

inline bool counts()
{
    if (!t_bCounting || t_bInFilter)
        return false;
    auto* filter = g_pFilter.load(std::memory_order_acquire);
    if (filter == nullptr)
        return true;
    t_bInFilter = true;
    const bool result = filter();
    t_bInFilter = false;
    return result;
}

inline void note()
{
    if (counts())
    {
        g_nAllocations.fetch_add(1, std::memory_order_relaxed);
        onCountedCall();
    }
}

inline void noteFree(void* p)
{
    if (p != nullptr && counts())
    {
        g_nFrees.fetch_add(1, std::memory_order_relaxed);
        onCountedCall();
    }
}

// Only calls for which filter() returns true count; null counts every call.
inline void setFilter(bool (*filter)())
{
    g_pFilter.store(filter, std::memory_order_release);
}

// Counts the heap calls of the calling thread while it lives.
class Scope
{
public:
    Scope() : m_nStart(g_nAllocations.load()), m_nStartFrees(g_nFrees.load()) { t_bCounting = true; }
    ~Scope() { t_bCounting = false; }
    long count() const { return g_nAllocations.load() - m_nStart; }
    long frees() const { return g_nFrees.load() - m_nStartFrees; }

private:
    long m_nStart;
    long m_nStartFrees;
};
}

#if CORVANE_COUNT_THROUGH_SANITIZER

namespace AllocationCounter
{
inline void onMalloc(const volatile void*, size_t)
{
    note();
}

inline void onFree(const volatile void* p)
{
    noteFree(const_cast<void*>(p));
}

// Installed before main, so every counting thread is heard.
const int g_nHooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
}

#else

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

extern "C" void free(void* p) noexcept
{
    AllocationCounter::noteFree(p);
    __libc_free(p);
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

#endif

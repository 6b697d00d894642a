/*
 * Counts buffer swaps process-wide: the glXSwapBuffers defined here bumps a counter, then forwards
 * to the next definition found by dlsym(RTLD_NEXT); count reads the tally, isForwarding whether
 * that next definition exists.
 */
#include "SwapCounter.h"

#include <GL/glx.h>
#include <dlfcn.h>

#include <atomic>

namespace
{
using SwapFunction = void (*)(Display*, GLXDrawable);

std::atomic<long> g_nSwaps { 0 };

SwapFunction librarySwap()
{
    // Looked up once; the static's initialisation is thread-safe across render threads.
    static const auto function = reinterpret_cast<SwapFunction>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    return function;
}
}

// Render thread (of this program's JUCE or of a bundle's).
extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable)
{
    // Relaxed suffices: only the total is read, never ordered against other memory.
    g_nSwaps.fetch_add(1, std::memory_order_relaxed);
    if (auto* swap = librarySwap())
        swap(display, drawable);
}

namespace SwapCounter
{
long count()
{
    return g_nSwaps.load(std::memory_order_relaxed);
}

bool isForwarding()
{
    return librarySwap() != nullptr;
}
}

#pragma once

#include "product/dsp/FftwRealPlan.h"
#include "product/dsp/RealFftObject.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

// The process-wide pool of real FFT objects: for every power-of-two length
// from 256 (order 8) to 131072 (order 17), 16 objects in double precision, so
// any thread can borrow one without allocating and up to 16 transforms of one
// length run at once.
//
// A short compare-and-swap spin lock guards only the search for a free object;
// giving one back is a single store. Plans and objects are made lazily: a
// length's plans on its first use (under a blocking planner lock, because
// FFTW's planner is not thread-safe), an object on the first use of its slot.
// After that, transforms never allocate. Nothing here is made while the module
// is being loaded, and none of it may run on the audio thread.
class FFTObjectPool
{
public:
    static constexpr int kMinOrder = 8;
    static constexpr int kMaxOrder = 17;
    static constexpr int kNumOrders = kMaxOrder - kMinOrder + 1;
    static constexpr int kObjectsPerOrder = 16;

    // Compare-and-swap attempts made in a row before each further attempt yields.
    static constexpr int kImmediateLockAttempts = 22;

    static FFTObjectPool& getInstance();

    ~FFTObjectPool();

    // The order k with 2^k == length when the pool serves that length, else -1.
    static int getOrderForLength(int length) noexcept;

    // Marks the first free object of `order` as lent and returns its slot;
    // -1 when all 16 are lent (or the order is not pooled).
    int getFreeObject(int order);

    // Gives a borrowed slot back.
    void releaseObject(int order, int slot) noexcept;

    // Packed forward transform of `length` values with a borrowed object,
    // waiting while every object of that length is lent. False, with `out`
    // untouched, when the length is not pooled or FFTW cannot plan it.
    bool doFft(int length, double* out, const double* in);

    // Inverse of doFft, not scaled; `in` is left as it was.
    bool doIfft(int length, const double* in, double* out);

    // Multiplies `length` values by 1 / length; does nothing for a length the pool does not serve.
    static bool rescale(int length, double* data) noexcept;

private:
    // Borrows an object of the length, runs `transform` on it and returns it.
    template <typename Transform>
    bool withBorrowedObject(int length, bool argumentsValid, Transform&& transform);

    FFTObjectPool() = default;

    void lockProcess() noexcept;
    void unlockProcess() noexcept;

    // Waits for a free slot of `order`, then returns its object (made on first use).
    int borrow(int order);
    RealFftObject* getObject(int order, int slot);
    const FftwRealPlan* getPlan(int order);

    std::atomic<int32_t> m_nLockProcess { 0 };
    std::array<std::array<std::atomic<uint8_t>, kObjectsPerOrder>, kNumOrders> m_arrbInUse {};

    // An object is touched only by the thread that has its slot lent; the
    // in-use byte's release/acquire pair hands it over between borrowers.
    std::array<std::array<RealFftObject*, kObjectsPerOrder>, kNumOrders> m_arrpObjects {};

    std::mutex m_planLock;
    std::array<std::atomic<FftwRealPlan*>, kNumOrders> m_arrpPlans {};

    FFTObjectPool(const FFTObjectPool&) = delete;
    FFTObjectPool& operator=(const FFTObjectPool&) = delete;
};

// The pool's plain interface, usable from any thread except the audio thread.

// First free slot of `order` (8..17), now lent; -1 when all 16 are lent.
int GetFreeRealFftObject_double(int order);

// Gives back a slot taken with GetFreeRealFftObject_double.
void ReleaseRealFftObject_double(int order, int slot);

// Forward transform of M values from `in` into `out` (packed layout). Any M
// other than the ten pooled lengths does nothing and returns false.
bool fft_object_do_fft(int M, double* out, const double* in);

// Inverse transform from the packed `in` into M values in `out`, not scaled.
bool fft_object_do_ifft(int M, const double* in, double* out);

// Multiplies M values by 1/M.
bool fft_object_rescale(int M, double* data);

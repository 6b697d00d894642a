/*
 * Lends pooled real FFT objects to any thread. A caller borrows a free slot for the length's
 * order, and the slot's object and the order's plan are made on first use. The transform then
 * runs, and the slot is given back on every way out. A spin lock makes searching for a slot and
 * marking it one step between searchers, while giving a slot back is one store. Plans are
 * published once with double-checked locking under a mutex, and the free functions forward to the
 * single instance.
 */
#include "product/dsp/FFTObjectPool.h"

#include <thread>

namespace
{
// Keeps a borrowed slot lent until the work with it is over, also when making
// its object runs out of memory.
struct ScopedSlot
{
    FFTObjectPool& pool;
    int order;
    int slot;

    ~ScopedSlot() { pool.releaseObject(order, slot); }
};
}

FFTObjectPool& FFTObjectPool::getInstance()
{
    // Made on first use rather than at module load; making it costs no FFTW call.
    static FFTObjectPool pool;
    return pool;
}

FFTObjectPool::~FFTObjectPool()
{
    // Holding the plan lock keeps teardown from overlapping a plan being made.
    const std::lock_guard<std::mutex> planLock(m_planLock);

    for (auto& objects : m_arrpObjects)
        for (auto*& pObject : objects)
        {
            delete pObject;
            pObject = nullptr;
        }

    for (auto& plan : m_arrpPlans)
        delete plan.exchange(nullptr);
}

int FFTObjectPool::getOrderForLength(int length) noexcept
{
    // For example, 4096 gives 12, while 4095, 128 and 262144 give -1.
    for (int order = kMinOrder; order <= kMaxOrder; ++order)
        if (length == (1 << order))
            return order;

    return -1;
}

void FFTObjectPool::lockProcess() noexcept
{
    for (int nAttempt = 1;; ++nAttempt)
    {
        int32_t expected = 0;

        // Acquire on success pairs with the release in unlockProcess, so this holder sees the
        // in-use flags as the last holder left them.
        if (m_nLockProcess.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;

        // The lock is held only for a scan of 16 bytes, so it is usually free
        // again at once; past that, a zero-length sleep lets the holder run.
        if (nAttempt >= kImmediateLockAttempts)
            std::this_thread::yield();
    }
}

void FFTObjectPool::unlockProcess() noexcept
{
    int32_t expected = 1;
    // A compare-exchange rather than a plain store, so a call made while the lock is free leaves
    // it untouched.
    m_nLockProcess.compare_exchange_strong(expected, 0, std::memory_order_release, std::memory_order_relaxed);
}

int FFTObjectPool::getFreeObject(int order)
{
    // An order outside 8..17 returns -1 without touching the lock.
    if (order < kMinOrder || order > kMaxOrder)
        return -1;

    auto& inUse = m_arrbInUse[static_cast<size_t>(order - kMinOrder)];
    int result = -1;

    // The lock makes finding a zero flag and setting it one step, so two searchers never take the
    // same slot. Clearing a flag can only make one more slot free, so releaseObject takes no lock.
    lockProcess();

    for (int slot = 0; slot < kObjectsPerOrder; ++slot)
    {
        if (inUse[static_cast<size_t>(slot)].load(std::memory_order_acquire) == 0)
        {
            inUse[static_cast<size_t>(slot)].store(1, std::memory_order_relaxed);
            result = slot;
            break;
        }
    }

    unlockProcess();
    return result;
}

void FFTObjectPool::releaseObject(int order, int slot) noexcept
{
    // Out-of-range pairs, such as the -1 from a failed getFreeObject, are ignored.
    if (order < kMinOrder || order > kMaxOrder || slot < 0 || slot >= kObjectsPerOrder)
        return;

    m_arrbInUse[static_cast<size_t>(order - kMinOrder)][static_cast<size_t>(slot)].store(0, std::memory_order_release);
}

int FFTObjectPool::borrow(int order)
{
    // All 16 lent: the holders are mid-transform, so wait for one, yielding
    // the processor meanwhile instead of burning it.
    for (;;)
    {
        // The order must be pooled: for any other order getFreeObject returns -1 every time and
        // this loop never ends. withBorrowedObject checks the order before calling.
        const int slot = getFreeObject(order);

        if (slot >= 0)
            return slot;

        std::this_thread::yield();
    }
}

const FftwRealPlan* FFTObjectPool::getPlan(int order)
{
    auto& plan = m_arrpPlans[static_cast<size_t>(order - kMinOrder)];

    // Fast path without the mutex once the plan exists; acquire pairs with the release store
    // below, so the plan's contents are seen whole.
    if (auto* pPlan = plan.load(std::memory_order_acquire))
        return pPlan;

    const std::lock_guard<std::mutex> planLock(m_planLock);

    // Checked again under the lock, because another thread may have made the plan while this one
    // waited.
    if (auto* pPlan = plan.load(std::memory_order_relaxed))
        return pPlan;

    // Made under m_planLock, so no two plans are ever made at the same time.
    auto* pPlan = new FftwRealPlan(1 << order);
    plan.store(pPlan, std::memory_order_release);
    return pPlan;
}

RealFftObject* FFTObjectPool::getObject(int order, int slot)
{
    auto*& pObject = m_arrpObjects[static_cast<size_t>(order - kMinOrder)][static_cast<size_t>(slot)];

    // No lock is needed, since only the thread holding this slot reaches it. An invalid plan
    // leaves the slot empty, so every later borrow of it returns nullptr again.
    if (pObject == nullptr)
    {
        const auto* pPlan = getPlan(order);

        if (! pPlan->isValid())
            return nullptr;

        pObject = new RealFftObject(*pPlan);
    }

    return pObject;
}

template <typename Transform>
bool FFTObjectPool::withBorrowedObject(int length, bool argumentsValid, Transform&& transform)
{
    const int order = getOrderForLength(length);

    if (order < 0 || ! argumentsValid)
        return false;

    // Borrowed inside the initialiser, so the slot is owned from the moment it is taken; borrow
    // waits while all 16 are lent.
    const ScopedSlot slot { *this, order, borrow(order) };

    auto* pObject = getObject(order, slot.slot);

    if (pObject == nullptr)
        return false;

    transform(*pObject);
    return true;
}

bool FFTObjectPool::doFft(int length, double* out, const double* in)
{
    return withBorrowedObject(length, out != nullptr && in != nullptr,
                              [&](RealFftObject& object) { object.doFft(in, out); });
}

bool FFTObjectPool::doIfft(int length, const double* in, double* out)
{
    return withBorrowedObject(length, out != nullptr && in != nullptr,
                              [&](RealFftObject& object) { object.doIfft(in, out); });
}

bool FFTObjectPool::rescale(int length, double* data) noexcept
{
    // Scaling needs no FFT object, so nothing is borrowed for it.
    if (getOrderForLength(length) < 0 || data == nullptr)
        return false;

    // For example, length 256 multiplies each value by 1/256.
    const double scale = 1.0 / length;

    for (int i = 0; i < length; ++i)
        data[i] *= scale;

    return true;
}

int GetFreeRealFftObject_double(int order)
{
    // Takes a slot without waiting; the caller must give it back with ReleaseRealFftObject_double.
    return FFTObjectPool::getInstance().getFreeObject(order);
}

void ReleaseRealFftObject_double(int order, int slot)
{
    FFTObjectPool::getInstance().releaseObject(order, slot);
}

bool fft_object_do_fft(int M, double* out, const double* in)
{
    return FFTObjectPool::getInstance().doFft(M, out, in);
}

bool fft_object_do_ifft(int M, const double* in, double* out)
{
    return FFTObjectPool::getInstance().doIfft(M, in, out);
}

bool fft_object_rescale(int M, double* data)
{
    // rescale is static, so this call does not create the instance.
    return FFTObjectPool::rescale(M, data);
}

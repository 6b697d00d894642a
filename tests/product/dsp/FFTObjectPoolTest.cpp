/*
 * Tests a pool of double-precision real FFT objects grouped by power-of-two order.
 * fft_object_do_fft, fft_object_do_ifft and fft_object_rescale take a length M. For lengths
 * outside the pool they return false and leave their output alone; for other lengths each
 * transform borrows a free object of that order for the call. The packed spectrum holds the real
 * parts of bins 0 to M/2 in elements 0 to M/2, and the imaginary part of bin k (for 0 < k < M/2)
 * in element M/2 + k. GetFreeRealFftObject_double and ReleaseRealFftObject_double lend and return
 * slots by hand, so the tests can use up an order and watch a transform wait.
 */
#include "product/dsp/FFTObjectPool.h"
#include "support/DspTestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// The forward call takes its output before its input, (M, out, in), while the inverse takes (M,
// in, out).
std::vector<double> forward(const std::vector<double>& in)
{
    std::vector<double> out(in.size(), 0.0);
    EXPECT_TRUE(fft_object_do_fft(static_cast<int>(in.size()), out.data(), in.data()));
    return out;
}

// The round trip here is the inverse followed by an in-place rescale, and both must report
// success.
std::vector<double> inverseRescaled(const std::vector<double>& packed)
{
    std::vector<double> out(packed.size(), 0.0);
    const int M = static_cast<int>(packed.size());
    EXPECT_TRUE(fft_object_do_ifft(M, packed.data(), out.data()));
    EXPECT_TRUE(fft_object_rescale(M, out.data()));
    return out;
}

// Gives back whatever a test lent by hand, also when an assertion fails early.
struct LentSlots
{
    // The destructor returns every slot still listed at this order. Without it, a failed ASSERT
    // would leave objects lent, and later transforms of that length would wait for them.
    int order;
    std::vector<int> slots;

    ~LentSlots()
    {
        for (int slot : slots)
            ReleaseRealFftObject_double(order, slot);
    }
};
}

TEST(FFTObjectPool, PackedLayoutPutsEachBinInItsElement)
{
    // DC, bin 3 as a cosine, bin 5 as a sine and the Nyquist bin, each with
    // its own amplitude, so a misplaced element shows.
    constexpr int M = 256;
    constexpr int h = M / 2;
    std::vector<double> in(M);

    for (int n = 0; n < M; ++n)
        in[n] = 0.25 + 2.0 * std::cos(2.0 * kPi * 3 * n / M) + 3.0 * std::sin(2.0 * kPi * 5 * n / M)
                + 0.5 * (n % 2 == 0 ? 1.0 : -1.0);

    const auto out = forward(in);

    std::vector<double> expected(M, 0.0);
    // With M = 256: DC of 0.25 gives 64 in element 0, and the alternating 0.5 is the Nyquist bin,
    // giving 128 in element h. The cosine of amplitude 2 gives 2 * 256 / 2 = 256 in element 3, and
    // the sine of amplitude 3 gives -384 in element h + 5.
    expected[0] = 0.25 * M;
    expected[h] = 0.5 * M;
    expected[3] = 2.0 * M / 2;
    expected[h + 5] = -3.0 * M / 2; // exp(-i...) forward: a sine lands on the negative imaginary part

    for (int i = 0; i < M; ++i)
        EXPECT_NEAR(out[i], expected[i], 1e-9) << "element " << i;
}

TEST(FFTObjectPool, ForwardMatchesDirectDft)
{
    constexpr int M = 256;
    constexpr int h = M / 2;
    const auto in = DspTestSignals::whiteNoiseDouble(M, 17);
    const auto out = forward(in);

    // The reference is a direct DFT summed in long double. Only bins strictly between 0 and h have
    // an imaginary slot, because element h already holds the Nyquist real part.
    for (int k = 0; k <= h; ++k)
    {
        long double re = 0, im = 0;

        for (int n = 0; n < M; ++n)
        {
            const long double phase = 2.0L * kPi * k * n / M;
            re += in[n] * std::cos(phase);
            im -= in[n] * std::sin(phase);
        }

        EXPECT_NEAR(out[k], static_cast<double>(re), 1e-10) << "bin " << k;

        if (k > 0 && k < h)
        {
            EXPECT_NEAR(out[h + k], static_cast<double>(im), 1e-10) << "bin " << k;
        }
    }
}

TEST(FFTObjectPool, RoundTripRestoresInputAtEveryPooledLength)
{
    for (int order = FFTObjectPool::kMinOrder; order <= FFTObjectPool::kMaxOrder; ++order)
    {
        const int M = 1 << order;
        SCOPED_TRACE(M);

        const auto in = DspTestSignals::whiteNoiseDouble(M, order);
        const auto packed = forward(in);
        const auto packedCopy = packed;
        const auto back = inverseRescaled(packed);

        // packed is passed as the inverse's input, so comparing it with the copy shows that the
        // inverse leaves its input unchanged.
        EXPECT_EQ(packed, packedCopy) << "the inverse must not change its input";

        double worst = 0.0;
        for (int i = 0; i < M; ++i)
            worst = std::max(worst, std::abs(back[i] - in[i]));

        EXPECT_LT(worst, 1e-12);
    }
}

TEST(FFTObjectPool, LengthsOutsideThePoolLeaveTheOutputUntouched)
{
    // The list holds a length that is not a power of two (1000), powers of two below and above the
    // pooled orders (128 and 262144), zero and a negative length. The 300000-element buffers are
    // large enough that none of these calls could run past them.
    for (int M : { 1000, 128, 262144, 0, -256 })
    {
        SCOPED_TRACE(M);
        std::vector<double> in(300000, 1.0);
        std::vector<double> out(300000, 7.0);

        EXPECT_FALSE(fft_object_do_fft(M, out.data(), in.data()));
        EXPECT_FALSE(fft_object_do_ifft(M, in.data(), out.data()));
        EXPECT_FALSE(fft_object_rescale(M, out.data()));
        EXPECT_EQ(out, std::vector<double>(300000, 7.0));
    }
}

TEST(FFTObjectPool, LendsTheFirstFreeSlotAndReportsExhaustion)
{
    constexpr int order = 9;
    LentSlots lent { order, {} };

    for (int expected = 0; expected < FFTObjectPool::kObjectsPerOrder; ++expected)
    {
        // Slots of one order are lent from 0 upward in turn.
        lent.slots.push_back(GetFreeRealFftObject_double(order));
        EXPECT_EQ(lent.slots.back(), expected);
    }

    EXPECT_EQ(GetFreeRealFftObject_double(order), -1);
    EXPECT_EQ(GetFreeRealFftObject_double(order + 1), 0) << "other lengths are unaffected";
    // Order 10 is returned at once, so it does not reduce the pool for the later tests.
    ReleaseRealFftObject_double(order + 1, 0);

    ReleaseRealFftObject_double(order, 5);
    ReleaseRealFftObject_double(order, 11);
    // Slots 5 and 11 are freed, and the lowest free slot is lent first: 5, then 11, after which
    // the order is full again.
    EXPECT_EQ(GetFreeRealFftObject_double(order), 5);
    EXPECT_EQ(GetFreeRealFftObject_double(order), 11);
    EXPECT_EQ(GetFreeRealFftObject_double(order), -1);

    // Orders 7 and 18 lie outside the pool, so they have no slots to lend.
    EXPECT_EQ(GetFreeRealFftObject_double(7), -1);
    EXPECT_EQ(GetFreeRealFftObject_double(18), -1);
}

TEST(FFTObjectPool, TransformWaitsWhileEveryObjectOfItsLengthIsLent)
{
    constexpr int order = 10;
    constexpr int M = 1 << order;
    const auto in = DspTestSignals::whiteNoiseDouble(M, 3);
    const auto expected = forward(in);

    LentSlots lent { order, {} };
    for (int i = 0; i < FFTObjectPool::kObjectsPerOrder; ++i)
        lent.slots.push_back(GetFreeRealFftObject_double(order));

    std::vector<double> out(M, 0.0);
    std::atomic<bool> done { false };
    std::thread waiter([&] {
        fft_object_do_fft(M, out.data(), in.data());
        done = true;
    });

    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done) << "a 17th transform must wait for a returned object";

    ReleaseRealFftObject_double(order, 7);
    // Slot 7 is dropped from the list so that LentSlots does not return it a second time. The
    // waiter takes slot 7, which is the only free one, and returns it when its transform is done.
    lent.slots.erase(std::find(lent.slots.begin(), lent.slots.end(), 7));
    waiter.join();

    EXPECT_TRUE(done);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(GetFreeRealFftObject_double(order), 7) << "the waiter gave its object back";
    // The slot just taken is listed again so that LentSlots returns it at the end of the test.
    lent.slots.push_back(7);
}

TEST(FFTObjectPool, ManyThreadsTransformAtOnce)
{
    // More threads on one length than it has objects, plus threads on other
    // lengths; every result must equal the one computed alone, bit for bit.
    struct Job
    {
        int M;
        std::vector<double> in, expectedPacked, expectedBack;
    };

    std::vector<Job> jobs;
    for (int t = 0; t < 28; ++t)
    {
        // The first 20 threads share length 4096; the other 8 alternate between 256 and 32768, so
        // several orders are in use at once.
        const int M = t < 20 ? 4096 : (t % 2 == 0 ? 256 : 32768);
        Job job { M, DspTestSignals::whiteNoiseDouble(M, 100 + t), {}, {} };
        // The expected results are computed on one thread before any worker starts, and the
        // workers compare against them with exact vector equality.
        job.expectedPacked = forward(job.in);
        job.expectedBack = inverseRescaled(job.expectedPacked);
        jobs.push_back(std::move(job));
    }

    std::atomic<int> mismatches { 0 };
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;

    for (auto& job : jobs)
        threads.emplace_back([&job, &mismatches, &go] {
            // Every thread waits on go, so they all start transforming at nearly the same moment.
            while (! go)
                std::this_thread::yield();

            std::vector<double> packed(job.M), back(job.M);

            for (int round = 0; round < 30; ++round)
            {
                fft_object_do_fft(job.M, packed.data(), job.in.data());
                fft_object_do_ifft(job.M, packed.data(), back.data());
                fft_object_rescale(job.M, back.data());

                if (packed != job.expectedPacked || back != job.expectedBack)
                    ++mismatches;
            }
        });

    go = true;
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(mismatches, 0);

    // Every object went back.
    for (int order : { 8, 12, 15 })
    {
        LentSlots lent { order, {} };
        for (int i = 0; i < FFTObjectPool::kObjectsPerOrder; ++i)
            lent.slots.push_back(GetFreeRealFftObject_double(order));

        // Slots are lent lowest first, so getting kObjectsPerOrder - 1 last shows that every slot
        // of this order was back in the pool.
        EXPECT_EQ(lent.slots.back(), FFTObjectPool::kObjectsPerOrder - 1);
    }
}

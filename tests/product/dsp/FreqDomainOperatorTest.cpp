/*
 * Tests the frequency-domain operator's forward and inverse transforms on audio buffers and raw
 * arrays, and the ways they refuse to run. ProbeOperator can take the operator's pooled FFT
 * wrapper out of availableFft, the way a second caller in the middle of a transform would, so the
 * tests can check that a transform finding no wrapper writes nothing. Each test builds the
 * operator at a size M and uses spectra of M/2 + 1 bins per channel. A refused call returns false
 * and leaves its output as it was.
 */
#include "product/dsp/FreqDomainOperator.h"
#include "support/DspTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The operator's constructor is for analysers; this one also lends its
// working arrays away, as a second caller in the middle of a transform would.
class ProbeOperator : public FreqDomainOperator
{
public:
    explicit ProbeOperator(int M) : FreqDomainOperator(M) {}

    // The exchange takes the wrapper and leaves null in one atomic step. While the pointer is
    // null, both doFFT and doIFFT return false.
    FFTWrapper* lendWorkingArrays() { return availableFft.exchange(nullptr); }
    // Pass back the pointer lendWorkingArrays returned. The last check of the lending test shows
    // that transforms work again after this.
    void giveBack(FFTWrapper* fft) { availableFft.store(fft); }
};

juce::AudioBuffer<float> noiseBuffer(int numChannels, int numSamples)
{
    juce::AudioBuffer<float> buffer(numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
    {
        // Each channel gets its own seed (50 for channel 0, 51 for channel 1), so swapped channels
        // would fail the round trip.
        const auto noise = DspTestSignals::whiteNoise(numSamples, 50 + ch);
        buffer.copyFrom(ch, 0, noise.data(), numSamples);
    }
    return buffer;
}
}

TEST(FreqDomainOperator, BufferRoundTripRestoresEveryChannel)
{
    constexpr int M = 1024;
    ProbeOperator op(M);
    const auto in = noiseBuffer(2, M);

    // For M = 1024 this gives 513 bins per channel, bins 0 through 512, which are the non-negative
    // frequencies of a real transform.
    FreqDomainOperator::Spectrum::Ptr spectrum(new FreqDomainOperator::Spectrum(M / 2 + 1, 2));
    ASSERT_TRUE(op.doFFT(in, spectrum));

    // Bin 0 and bin M/2 of a real signal have no imaginary part.
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ(spectrum->getChannel(ch)[0].im, 0.0);
        EXPECT_EQ(spectrum->getChannel(ch)[M / 2].im, 0.0);
        // A nonzero imaginary part at bin 1 shows that the transform actually wrote the spectrum.
        EXPECT_NE(spectrum->getChannel(ch)[1].im, 0.0);
    }

    juce::AudioBuffer<float> back(2, M);
    // Clearing first means an inverse that wrote nothing would fail the comparison below.
    back.clear();
    ASSERT_TRUE(op.doIFFT(back, spectrum));

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < M; ++i)
            ASSERT_NEAR(back.getSample(ch, i), in.getSample(ch, i), 1e-6f) << ch << "/" << i;
}

TEST(FreqDomainOperator, ArrayTransformGivesTheBinsOfATone)
{
    constexpr int M = 512;
    ProbeOperator op(M);
    std::vector<float> in(M);
    for (int n = 0; n < M; ++n)
        in[static_cast<size_t>(n)] = static_cast<float>(std::cos(2.0 * juce::MathConstants<double>::pi * 7 * n / M));

    std::vector<ComplexType<double>> out(M / 2 + 1);
    ASSERT_TRUE(op.doFFT(in.data(), out.data(), M));

    for (int k = 0; k <= M / 2; ++k)
    {
        // The unscaled forward transform splits the cosine between bins 7 and M - 7. Only the
        // first half is returned, so bin 7 holds M/2 = 256 and every other bin holds 0.
        EXPECT_NEAR(out[static_cast<size_t>(k)].re, k == 7 ? M / 2.0 : 0.0, 1e-4) << k;
        EXPECT_NEAR(out[static_cast<size_t>(k)].im, 0.0, 1e-4) << k;
    }
}

TEST(FreqDomainOperator, LentWorkingArraysMeanNothingIsWritten)
{
    constexpr int M = 256;
    ProbeOperator op(M);
    const auto in = noiseBuffer(1, M);
    auto* lent = op.lendWorkingArrays();

    // Filling with 9 makes any write by a refused transform visible.
    std::vector<ComplexType<double>> out(M / 2 + 1, { 9.0, 9.0 });
    EXPECT_FALSE(op.doFFT(in.getReadPointer(0), out.data(), M));
    for (const auto& bin : out)
        ASSERT_TRUE(bin.re == 9.0 && bin.im == 9.0);

    FreqDomainOperator::Spectrum::Ptr spectrum(new FreqDomainOperator::Spectrum(M / 2 + 1));
    EXPECT_FALSE(op.doFFT(in, spectrum));
    juce::AudioBuffer<float> back(1, M);
    back.clear();
    // The inverse is refused as well, because it needs the same lent working arrays.
    EXPECT_FALSE(op.doIFFT(back, spectrum));

    op.giveBack(lent);
    EXPECT_TRUE(op.doFFT(in.getReadPointer(0), out.data(), M));
}

TEST(FreqDomainOperator, MismatchedSizesAreRefusedWithoutWriting)
{
    constexpr int M = 256;
    ProbeOperator op(M);
    const auto in = noiseBuffer(1, 4 * M);

    struct Case
    {
        const char* what;
        int storeBins;
        int bufferSamples;
    };

    // The operator expects 129 bins (256/2 + 1). The stores here have 257, 65 and 0 bins, and the
    // last case gives a buffer of 255 samples, one short of M.
    const Case cases[] = {
        { "store for a larger transform", M + 1, 4 * M },
        { "store for a smaller transform", M / 4 + 1, 4 * M },
        { "empty store", 0, 4 * M },
        { "buffer shorter than the transform", M / 2 + 1, M - 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FreqDomainOperator::Spectrum::Ptr spectrum(new FreqDomainOperator::Spectrum(c.storeBins));
        juce::AudioBuffer<float> buffer(1, c.bufferSamples);
        buffer.copyFrom(0, 0, in, 0, 0, c.bufferSamples);

        EXPECT_FALSE(op.doFFT(buffer, spectrum));
        // A refused forward transform leaves the freshly made store at zero.
        for (int k = 0; k < spectrum->numBins; ++k)
            ASSERT_EQ(spectrum->getChannel(0)[k].re, 0.0);

        EXPECT_FALSE(op.doIFFT(buffer, spectrum));
        // A refused inverse leaves the buffer's samples untouched, checked here at its last
        // sample.
        EXPECT_EQ(buffer.getSample(0, c.bufferSamples - 1), in.getSample(0, c.bufferSamples - 1));
    }

    std::vector<ComplexType<double>> out(M + 1);
    // The array form needs M to be exactly the operator's size, so 512 is refused against 256.
    EXPECT_FALSE(op.doFFT(in.getReadPointer(0), out.data(), 2 * M)) << "M must be the operator's size";
    EXPECT_FALSE(op.doFFT(in, nullptr));
}

TEST(FreqDomainOperator, SizesThePoolDoesNotServeTransformNothing)
{
    // 1000 is a size the pool does not serve, so the operator can be built but cannot transform.
    ProbeOperator op(1000);
    const auto in = noiseBuffer(1, 1000);
    std::vector<ComplexType<double>> out(501, { 9.0, 9.0 });

    EXPECT_FALSE(op.doFFT(in.getReadPointer(0), out.data(), 1000));
    EXPECT_EQ(out[3].re, 9.0);
}

TEST(FreqDomainOperator, SetFFTSizeSwitchesTheTransformLength)
{
    ProbeOperator op(256);
    op.setFFTSize(2048);
    EXPECT_EQ(op.getFFTSize(), 2048);

    const auto in = noiseBuffer(1, 2048);
    // 1025 bins is 2048/2 + 1, the bin count for the new size.
    FreqDomainOperator::Spectrum::Ptr spectrum(new FreqDomainOperator::Spectrum(1025));
    ASSERT_TRUE(op.doFFT(in, spectrum));

    juce::AudioBuffer<float> back(1, 2048);
    ASSERT_TRUE(op.doIFFT(back, spectrum));
    EXPECT_NEAR(back.getSample(0, 2047), in.getSample(0, 2047), 1e-6f);
}

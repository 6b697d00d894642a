#include "product/dsp/FFTObjectPool.h"
#include "product/dsp/GCCPHATAlgorithm.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// What one alignment works on: 5 s mono captures at 48 kHz, correlated with
// 32768-point transforms in a window around the reference's first onset.
constexpr int kSampleRate = 48000;
constexpr int kCaptureLength = 5 * kSampleRate;
constexpr int kFftSize = 32768;
constexpr int kWindowStart = 2 * kSampleRate;
constexpr int kTrueLag = 300;

std::vector<float> noise(int numSamples, juce::int64 seed)
{
    juce::Random random(seed);
    std::vector<float> samples(static_cast<size_t>(numSamples));
    for (auto& sample : samples)
        sample = random.nextFloat() - 0.5f;
    return samples;
}

// One correlation: windowing, two forward transforms, the phase transform,
// one inverse transform and the peak search.
void BM_GccPhatCorrelation(benchmark::State& state)
{
    const auto reference = noise(kCaptureLength, 1);
    const auto room = noise(kCaptureLength, 2);
    std::vector<float> other(static_cast<size_t>(kCaptureLength), 0.0f);
    for (int i = kTrueLag; i < kCaptureLength; ++i)
        other[static_cast<size_t>(i)] = reference[static_cast<size_t>(i - kTrueLag)] + 0.3f * room[static_cast<size_t>(i)];

    GCCPHATAlgorithm gccPhat(kFftSize);

    if (gccPhat.performGCCPHAT(reference.data() + kWindowStart, other.data() + kWindowStart).lag != kTrueLag)
    {
        state.SkipWithError("the correlation did not find the lag");
        return;
    }

    for (auto _ : state)
    {
        auto result = gccPhat.performGCCPHAT(reference.data() + kWindowStart, other.data() + kWindowStart);
        benchmark::DoNotOptimize(result);
    }

    state.SetItemsProcessed(state.iterations());
}

// The pooled transforms one correlation runs, without the work around them:
// two forward transforms, one inverse and its rescaling.
void BM_BareTransformsOfOneCorrelation(benchmark::State& state)
{
    std::vector<double> first(kFftSize), second(kFftSize), firstSpectrum(kFftSize), secondSpectrum(kFftSize), back(kFftSize);
    const auto source = noise(kFftSize, 3);
    for (int i = 0; i < kFftSize; ++i)
    {
        first[static_cast<size_t>(i)] = source[static_cast<size_t>(i)];
        second[static_cast<size_t>(i)] = source[static_cast<size_t>((i + kTrueLag) % kFftSize)];
    }

    for (auto _ : state)
    {
        fft_object_do_fft(kFftSize, firstSpectrum.data(), first.data());
        fft_object_do_fft(kFftSize, secondSpectrum.data(), second.data());
        fft_object_do_ifft(kFftSize, secondSpectrum.data(), back.data());
        fft_object_rescale(kFftSize, back.data());
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed(state.iterations());
}

// One forward and one inverse transform of 32768 points.
void BM_ForwardInverse32768(benchmark::State& state)
{
    std::vector<double> signal(kFftSize), spectrum(kFftSize);
    const auto source = noise(kFftSize, 4);
    for (int i = 0; i < kFftSize; ++i)
        signal[static_cast<size_t>(i)] = source[static_cast<size_t>(i)];

    for (auto _ : state)
    {
        fft_object_do_fft(kFftSize, spectrum.data(), signal.data());
        fft_object_do_ifft(kFftSize, spectrum.data(), signal.data());
        fft_object_rescale(kFftSize, signal.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed(state.iterations());
}
}

BENCHMARK(BM_GccPhatCorrelation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareTransformsOfOneCorrelation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ForwardInverse32768)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

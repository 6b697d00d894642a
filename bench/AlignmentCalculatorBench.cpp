// One whole alignment calculation of 2, 8 and 16 mono tracks of 5 s at
// 48 kHz, each printed beside the bare pooled transforms that calculation
// runs, so the rows show what the work around the transforms costs.

#include "product/dsp/CorvaneDelayCalculations.h"
#include "product/dsp/FFTObjectPool.h"
#include "product/dsp/OnsetDetector.h"
#include "support/MultiMicRecording.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace
{
constexpr int kSampleRate = 48000;
constexpr int kCapture = 5 * kSampleRate;
constexpr int kPadding = 16384;        // what the coordinator appends to every capture
constexpr int kLeadIn = kSampleRate;   // the take starts after a second, so the search runs in full
constexpr int kCorrelationSize = 32768;
constexpr int kOnsetSize = 2048;
constexpr int kOnsetHop = 441;

// The captures of n tracks as the coordinator hands them over, and how many
// transforms measuring them takes.
struct Captures
{
    juce::AudioBuffer<float> reference;
    std::vector<juce::AudioBuffer<float>> tracks;
    int onsetFrames = 0;
    int correlationsPerChannel = 0;
};

// Repeats the calculator's window arithmetic: one centred correlation plus two
// for every shifted position.
int correlationsFor(int firstOnset, int length)
{
    const int h = kCorrelationSize / 2;
    const int q = kCorrelationSize / 4;
    const int step = kCorrelationSize / 16;
    const int reach = q - step;
    const int last = length - h - 1;
    const int start = juce::jlimit(0, last, firstOnset - q);
    const int end = juce::jmin(start + reach, last);
    const int begin = juce::jmax(start - reach, 0);
    int count = 1;
    for (int pos = begin; pos <= end; pos += step)
        if (pos != start)
            count += 2;
    return count;
}

const Captures& capturesFor(int numTracks)
{
    static std::map<int, std::unique_ptr<Captures>> cache;
    auto& entry = cache[numTracks];
    if (entry != nullptr)
        return *entry;

    MultiMicRecording::Options options;
    options.numSamples = kCapture - kLeadIn;
    const MultiMicRecording recording(MultiMicRecording::manyTracks(numTracks), options);

    entry = std::make_unique<Captures>();
    const int length = kCapture + kPadding;
    for (int t = 0; t < numTracks; ++t)
    {
        juce::AudioBuffer<float> audio(1, length);
        audio.clear();
        audio.copyFrom(0, kLeadIn, recording.getAudio(t), 0, 0, recording.getNumSamples());
        entry->tracks.push_back(std::move(audio));
    }
    entry->reference = entry->tracks.front();

    OnsetDetector detector(kOnsetSize);
    const auto onsets = detector.detectOnsets(entry->reference, kOnsetHop);
    entry->onsetFrames = (length + kOnsetHop - 1) / kOnsetHop;
    entry->correlationsPerChannel = correlationsFor(onsets.isEmpty() ? 0 : onsets.getFirst(), length);
    return *entry;
}

void BM_FullCalculation(benchmark::State& state)
{
    const int numTracks = (int) state.range(0);
    const auto& captures = capturesFor(numTracks);

    AlignmentCalculator calculator;
    calculator.referenceAudio = captures.reference;
    for (const auto& track : captures.tracks)
        calculator.instanceAudio.add({ 0, track, nullptr });
    calculator.groupEnabled[0] = true;

    // The thread's body, run here: what one calculation costs without the start-up of a thread.
    calculator.run();
    if (CorvaneAlignmentResults::copy().size() != numTracks)
    {
        state.SkipWithError("the calculation did not measure every track");
        return;
    }

    for (auto _ : state)
        calculator.run();

    state.counters["correlations"] = numTracks * captures.correlationsPerChannel;
    state.counters["onset_frames"] = captures.onsetFrames;
}

// The same count of pooled transforms on the same sizes, and nothing else:
// one forward 2048-point transform per onset frame, then per correlation two
// forward 32768-point transforms, one inverse and its rescaling.
void BM_BareTransforms(benchmark::State& state)
{
    const int numTracks = (int) state.range(0);
    const auto& captures = capturesFor(numTracks);
    const int correlations = numTracks * captures.correlationsPerChannel;

    std::vector<double> onsetIn(kOnsetSize), onsetOut(kOnsetSize);
    std::vector<double> first(kCorrelationSize), second(kCorrelationSize);
    std::vector<double> firstSpectrum(kCorrelationSize), secondSpectrum(kCorrelationSize), back(kCorrelationSize);
    const float* source = captures.reference.getReadPointer(0, kLeadIn);
    for (int i = 0; i < kCorrelationSize; ++i)
    {
        first[(size_t) i] = source[i];
        second[(size_t) i] = source[i + 300];
    }
    for (int i = 0; i < kOnsetSize; ++i)
        onsetIn[(size_t) i] = source[i];

    for (auto _ : state)
    {
        for (int f = 0; f < captures.onsetFrames; ++f)
            fft_object_do_fft(kOnsetSize, onsetOut.data(), onsetIn.data());
        for (int c = 0; c < correlations; ++c)
        {
            fft_object_do_fft(kCorrelationSize, firstSpectrum.data(), first.data());
            fft_object_do_fft(kCorrelationSize, secondSpectrum.data(), second.data());
            fft_object_do_ifft(kCorrelationSize, secondSpectrum.data(), back.data());
            fft_object_rescale(kCorrelationSize, back.data());
        }
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }

    state.counters["correlations"] = correlations;
    state.counters["onset_frames"] = captures.onsetFrames;
}
}

// Each calculation right above the transforms it runs.
BENCHMARK(BM_FullCalculation)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTransforms)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullCalculation)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTransforms)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullCalculation)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTransforms)->Arg(16)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

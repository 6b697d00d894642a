// The whole audio path of one instance (processing wrapper, meters, delay
// lines, polarity ramps) for a stereo block of 512 samples while the delay
// crossfades, beside a plain copy of the same buffers. Items are samples, so
// the two rates show the cost per sample and their ratio.

#include "product/CorvaneProcessor.h"

#include <JuceHeader.h>
#include <benchmark/benchmark.h>

namespace
{
constexpr int knBlockSize = 512;

juce::AudioBuffer<float> makeStereoBlock()
{
    juce::AudioBuffer<float> block(2, knBlockSize);
    juce::Random random(99);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < knBlockSize; ++i)
            block.setSample(c, i, random.nextFloat() * 2.0f - 1.0f);
    return block;
}
}

static void BM_PlainCopyStereo512(benchmark::State& state)
{
    const auto input = makeStereoBlock();
    juce::AudioBuffer<float> block(2, knBlockSize);
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom(c, 0, input, c, 0, knBlockSize);
        benchmark::DoNotOptimize(block.getWritePointer(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * knBlockSize);
}
BENCHMARK(BM_PlainCopyStereo512);

static void BM_ProcessBlockCrossfadingStereo512(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    CorvaneProcessor processor;
    processor.setRateAndBufferSizeDetails(48000.0, knBlockSize);
    processor.prepareToPlay(48000.0, knBlockSize);

    const auto input = makeStereoBlock();
    juce::AudioBuffer<float> block(2, knBlockSize);
    juce::MidiBuffer midi;
    int step = 0;
    for (auto _ : state)
    {
        // A new delay whenever possible keeps both lines crossfading.
        processor.setParameter(CorvaneParam::DelayAmountL, (float) (1 + step % 2) * 400.0f / 240000.0f);
        processor.setParameter(CorvaneParam::DelayAmountR, (float) (2 - step % 2) * 400.0f / 240000.0f);
        ++step;
        for (int c = 0; c < 2; ++c)
            block.copyFrom(c, 0, input, c, 0, knBlockSize);
        processor.processBlock(block, midi);
        benchmark::DoNotOptimize(block.getWritePointer(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * knBlockSize);
}
BENCHMARK(BM_ProcessBlockCrossfadingStereo512);

BENCHMARK_MAIN();

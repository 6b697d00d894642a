#pragma once

// The stereo block of 512 samples that every audio-path benchmark processes,
// and the baseline they are read against: a plain copy of the same buffers.
// Items are samples of both channels, so rates compare directly.

#include <JuceHeader.h>
#include <benchmark/benchmark.h>

constexpr int knBlockSize = 512;

inline juce::AudioBuffer<float> makeStereoBlock()
{
    juce::AudioBuffer<float> block(2, knBlockSize);
    juce::Random random(1234);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < knBlockSize; ++i)
            block.setSample(c, i, random.nextFloat() * 2.0f - 1.0f);
    return block;
}

// Keeps the compiler from dropping the work done on the block.
inline void keepStereoBlock(juce::AudioBuffer<float>& block)
{
    benchmark::DoNotOptimize(block.getWritePointer(0));
    benchmark::ClobberMemory();
}

static void BM_PlainCopyStereo512(benchmark::State& state)
{
    const auto input = makeStereoBlock();
    juce::AudioBuffer<float> block(2, knBlockSize);
    for (auto _ : state)
    {
        block.makeCopyOf(input, true);
        keepStereoBlock(block);
    }
    state.SetItemsProcessed(state.iterations() * 2 * knBlockSize);
}
BENCHMARK(BM_PlainCopyStereo512);

// The delay line of each channel runs on every block; these put its cost
// beside the cheapest thing the audio thread could do with the same buffers,
// a plain copy, for one stereo block of 512 samples.

#include "bench/StereoBlockBaseline.h"
#include "product/dsp/CDelayDoubleBufferFilter.h"

// Both channels crossfading all the time: a new delay is asked for whenever a
// crossfade ends, so every block after the first runs the two-tap mix.
static void BM_DelayLineCrossfadingStereo512(benchmark::State& state)
{
    const auto input = makeStereoBlock();
    juce::AudioBuffer<float> block(2, knBlockSize);
    CDelayDoubleBufferFilter<float> lines[2];
    for (auto& line : lines)
    {
        line.allocate();
        line.setPendingDelay(4800);
    }

    int64_t crossfadingBlocks = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
        {
            block.copyFrom(c, 0, input, c, 0, knBlockSize);
            auto& line = lines[c];
            crossfadingBlocks += line.isCrossfading() ? 1 : 0;
            line.process(block.getWritePointer(c), knBlockSize);
            if (! line.isCrossfading())
                line.setPendingDelay(line.getDelayA() == 4800 ? 240000 : 4800);
        }
        benchmark::DoNotOptimize(block.getWritePointer(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * knBlockSize);
    state.counters["crossfading"] = benchmark::Counter((double) crossfadingBlocks / (2.0 * (double) state.iterations()));
}
BENCHMARK(BM_DelayLineCrossfadingStereo512);

// Steady at a fixed delay: the usual case between alignments.
static void BM_DelayLineSteadyStereo512(benchmark::State& state)
{
    const auto input = makeStereoBlock();
    juce::AudioBuffer<float> block(2, knBlockSize);
    CDelayDoubleBufferFilter<float> lines[2];
    for (auto& line : lines)
        line.allocate();

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
        {
            block.copyFrom(c, 0, input, c, 0, knBlockSize);
            lines[c].process(block.getWritePointer(c), knBlockSize);
        }
        benchmark::DoNotOptimize(block.getWritePointer(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * knBlockSize);
}
BENCHMARK(BM_DelayLineSteadyStereo512);

BENCHMARK_MAIN();

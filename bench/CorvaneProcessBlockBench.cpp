// The whole audio path of one instance (processing wrapper, meters, delay
// lines, polarity ramps) for a stereo block of 512 samples, while the delay
// crossfades and while it holds still, beside a plain copy of the same
// buffers. Items are samples, so the rates show the cost per sample and their
// ratio.

#include "bench/StereoBlockBaseline.h"
#include "product/CorvaneProcessor.h"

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
        // A new delay whenever possible keeps both lines crossfading. It
        // arrives as a host's automation does: on the audio thread, before
        // the block (the bench itself runs on the message thread, where a
        // change would also go out to the group's editors).
        {
            const TaJuceProcessorBase::AudioThreadScope audioThread;
            processor.setParameter(CorvaneParam::DelayAmountL, (float) (1 + step % 2) * 400.0f / 240000.0f);
            processor.setParameter(CorvaneParam::DelayAmountR, (float) (2 - step % 2) * 400.0f / 240000.0f);
        }
        ++step;
        block.makeCopyOf(input, true);
        processor.processBlock(block, midi);
        keepStereoBlock(block);
    }
    state.SetItemsProcessed(state.iterations() * 2 * knBlockSize);
}
BENCHMARK(BM_ProcessBlockCrossfadingStereo512);

// Nothing changes: the usual case between alignments.
static void BM_ProcessBlockSteadyStereo512(benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    CorvaneProcessor processor;
    processor.setRateAndBufferSizeDetails(48000.0, knBlockSize);
    processor.prepareToPlay(48000.0, knBlockSize);
    processor.setParameter(CorvaneParam::DelayAmountL, 400.0f / 240000.0f);
    processor.setParameter(CorvaneParam::DelayAmountR, 800.0f / 240000.0f);

    const auto input = makeStereoBlock();
    juce::AudioBuffer<float> block(2, knBlockSize);
    juce::MidiBuffer midi;
    // Past the crossfade to the delays set above, so every measured block is steady.
    for (int i = 0; i < 40; ++i)
    {
        block.makeCopyOf(input, true);
        processor.processBlock(block, midi);
    }

    for (auto _ : state)
    {
        block.makeCopyOf(input, true);
        processor.processBlock(block, midi);
        keepStereoBlock(block);
    }
    state.SetItemsProcessed(state.iterations() * 2 * knBlockSize);
}
BENCHMARK(BM_ProcessBlockSteadyStereo512);

BENCHMARK_MAIN();

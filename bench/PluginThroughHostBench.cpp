// The built bundle as a host runs it, beside the trivial JUCE gain plug-in
// of gain-plugin/ through the same VST3 host: what our audio path costs on
// top of what any JUCE plug-in costs there. Stereo blocks of 512 samples at 48 kHz; each
// round times blocks of both plug-ins in turns, so load from other processes
// falls on both alike. Figures are nanoseconds per sample frame with the
// refill of the buffer (timed on its own) taken off. Blocks run on a thread
// of their own, as a host's audio thread: on the message thread a plug-in
// would take a moved parameter for an edit from its own window.

#include "support/Vst3TestHost.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr int kBlocksPerRound = 20000;
constexpr int kTurnsPerRound = 10;   // blocks of a round alternate between the plug-ins in this many turns
constexpr int kRounds = 5;

struct HostedPlugins
{
    juce::ScopedJuceInitialiser_GUI juce;
    Vst3TestHost host;
    std::unique_ptr<juce::AudioPluginInstance> corvane;
    std::unique_ptr<juce::AudioPluginInstance> gain;
    juce::String error;
};

std::unique_ptr<HostedPlugins>& hostedPlugins()
{
    static std::unique_ptr<HostedPlugins> plugins;
    return plugins;
}

std::unique_ptr<juce::AudioPluginInstance> prepared(std::unique_ptr<juce::AudioPluginInstance> instance)
{
    if (instance != nullptr)
    {
        instance->enableAllBuses();
        instance->prepareToPlay(kSampleRate, kBlockSize);
    }
    return instance;
}

HostedPlugins& loadPlugins()
{
    auto& plugins = hostedPlugins();
    if (plugins != nullptr)
        return *plugins;

    plugins = std::make_unique<HostedPlugins>();
    const juce::File gainBundle(CORVANE_BENCH_GAIN_VST3);
    if (! gainBundle.exists())
    {
        plugins->error = "the gain plug-in is not built (target corvane_bench_gain_plugin); nothing to compare with";
        return *plugins;
    }

    juce::String error;
    plugins->corvane = prepared(plugins->host.createInstanceOf(Vst3TestHost::bundle(), kSampleRate, kBlockSize, error));
    if (plugins->corvane != nullptr)
        plugins->gain = prepared(plugins->host.createInstanceOf(gainBundle, kSampleRate, kBlockSize, error));
    if (plugins->corvane == nullptr || plugins->gain == nullptr)
        plugins->error = "cannot load a plug-in: " + error;
    return *plugins;
}

// One plug-in under test: its instance, the parameter a host would automate,
// and the value that parameter moves through.
struct Player
{
    juce::AudioPluginInstance* instance = nullptr;
    juce::AudioProcessorParameter* moved = nullptr;
    float low = 0.0f;
    float high = 1.0f;
    int block = 0;
    double seconds = 0.0;
};

// Times `blocks` blocks: refill the buffer, move the parameter (when
// automating), process. Without an instance only the refill is timed.
void play(Player& player, const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& buffer,
          juce::MidiBuffer& midi, int blocks, bool automate)
{
    const auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < blocks; ++b)
    {
        buffer.makeCopyOf(input, true);
        if (player.instance != nullptr)
        {
            if (automate)
            {
                // A slow continuous sweep, as a drawn automation curve gives.
                const float phase = (float) (player.block % 256) / 256.0f;
                player.moved->setValue(player.low + (player.high - player.low) * phase);
            }
            player.instance->processBlock(buffer, midi);
        }
        ++player.block;
        benchmark::DoNotOptimize(buffer.getWritePointer(0));
        benchmark::ClobberMemory();
    }
    player.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `work` on a thread that is not JUCE's message thread and waits for it.
template <typename Work>
void onAudioThread(Work&& work)
{
    std::thread audio(std::forward<Work>(work));
    audio.join();
}

void compareThroughHost(benchmark::State& state, bool automate)
{
    auto& plugins = loadPlugins();
    if (plugins.error.isNotEmpty())
    {
        state.SkipWithError(plugins.error.toRawUTF8());
        return;
    }

    juce::AudioBuffer<float> input(2, kBlockSize);
    juce::Random random(1234);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < kBlockSize; ++i)
            input.setSample(c, i, random.nextFloat() * 2.0f - 1.0f);
    juce::AudioBuffer<float> buffer(2, kBlockSize);
    juce::MidiBuffer midi;

    // Ours moves "Delay Slider 1" between delays of 240 and 2400 samples, so
    // it crossfades all the time; the gain plug-in moves its gain.
    Player corvane { plugins.corvane.get(), plugins.corvane->getParameters()[6], 0.001f, 0.01f };
    Player gain { plugins.gain.get(), plugins.gain->getParameters()[0], 0.25f, 0.75f };
    Player refill;

    // Warm caches and let a first crossfade begin before timing.
    onAudioThread([&] {
        play(corvane, input, buffer, midi, 200, automate);
        play(gain, input, buffer, midi, 200, automate);
    });
    corvane.seconds = gain.seconds = 0.0;

    for (auto _ : state)
        onAudioThread([&] {
            for (int turn = 0; turn < kTurnsPerRound; ++turn)
            {
                const int blocks = kBlocksPerRound / kTurnsPerRound;
                play(corvane, input, buffer, midi, blocks, automate);
                play(gain, input, buffer, midi, blocks, automate);
                play(refill, input, buffer, midi, blocks, automate);
            }
        });

    const double frames = (double) state.iterations() * kBlocksPerRound * kBlockSize;
    const double refillNs = refill.seconds * 1.0e9 / frames;
    const double corvaneNs = corvane.seconds * 1.0e9 / frames - refillNs;
    const double gainNs = gain.seconds * 1.0e9 / frames - refillNs;
    state.counters["corvane_ns_per_frame"] = corvaneNs;
    state.counters["gain_ns_per_frame"] = gainNs;
    state.counters["ratio"] = gainNs > 0.0 ? corvaneNs / gainNs : 0.0;
    state.counters["refill_ns_per_frame"] = refillNs;
}

void BM_HostedSteady(benchmark::State& state)
{
    compareThroughHost(state, false);
}

void BM_HostedOneParameterMovedEveryBlock(benchmark::State& state)
{
    compareThroughHost(state, true);
}
}

BENCHMARK(BM_HostedSteady)->Iterations(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostedOneParameterMovedEveryBlock)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Instances go before the host and JUCE's shutdown.
    if (auto& plugins = hostedPlugins(); plugins != nullptr)
    {
        for (auto* instance : { plugins->corvane.get(), plugins->gain.get() })
            if (instance != nullptr)
                instance->releaseResources();
        plugins->corvane.reset();
        plugins->gain.reset();
        plugins.reset();
    }
    return 0;
}

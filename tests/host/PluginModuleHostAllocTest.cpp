// The built bundle in our VST3 host: over 2000 blocks with every automatable
// parameter moving, no code of the plug-in's module (JUCE's VST3 wrapper
// included) calls the heap on the audio thread. The host's own calls do not
// count: a call counts when the plug-in's module is on its call stack.

#include "support/AllocationCounter.h"
#include "support/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <execinfo.h>
#include <link.h>

#include <cmath>
#include <cstdint>
#include <thread>

namespace
{
struct Range
{
    std::uintptr_t start = 0, end = 0;
};

// Code segments of the loaded plug-in module.
Range g_moduleRanges[8];
std::atomic<int> g_nModuleRanges { 0 };

int findModule(dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name == nullptr || juce::File(info->dlpi_name) != juce::File(CORVANE_VST3_BINARY))
        return 0;
    int n = 0;
    for (int i = 0; i < info->dlpi_phnum && n < 8; ++i)
        if (info->dlpi_phdr[i].p_type == PT_LOAD && (info->dlpi_phdr[i].p_flags & PF_X) != 0)
        {
            const auto start = (std::uintptr_t) (info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
            g_moduleRanges[n++] = { start, start + (std::uintptr_t) info->dlpi_phdr[i].p_memsz };
        }
    g_nModuleRanges = n;
    return 1;
}

bool isInModule(void* address)
{
    const auto a = (std::uintptr_t) address;
    for (int i = 0; i < g_nModuleRanges; ++i)
        if (a >= g_moduleRanges[i].start && a < g_moduleRanges[i].end)
            return true;
    return false;
}

// The filter: does the plug-in's module stand anywhere on the stack?
bool calledFromModule()
{
    void* frames[128];
    const int depth = backtrace(frames, 128);
    for (int i = 0; i < depth; ++i)
        if (isInModule(frames[i]))
            return true;
    return false;
}

struct Counts
{
    long allocations = -1, frees = -1;
};

Counts heapCallsWhileProcessing(Vst3TestHost& host, int channels)
{
    auto instance = host.createInstance();
    if (instance == nullptr)
        return {};

    const auto set = juce::AudioChannelSet::canonicalChannelSet(channels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(set);
    layout.outputBuses.add(set);
    EXPECT_TRUE(instance->setBusesLayout(layout));
    instance->prepareToPlay(48000.0, 512);

    dl_iterate_phdr(findModule, nullptr);
    EXPECT_GT(g_nModuleRanges, 0) << "the plug-in's module is loaded";

    // The automatable parameters the host sees (the wrapper's bypass among them).
    juce::Array<juce::AudioProcessorParameter*> moving;
    for (auto* parameter : instance->getParameters())
        if (parameter->isAutomatable())
            moving.add(parameter);
    EXPECT_GE(moving.size(), 7);

    juce::AudioBuffer<float> buffer(channels, 512);
    juce::MidiBuffer midi;
    Counts counts;

    // Hosts process on a thread of their own.
    std::thread audio([&] {
        void* warm[4];
        backtrace(warm, 4); // loads the unwinder before anything counts

        auto runBlock = [&](int block) {
            // Each parameter moves every block, as automation does; the
            // channel bypasses only now and then, so the audio path runs.
            for (int k = 0; k < moving.size(); ++k)
            {
                const bool isSwitch = moving[k]->getNumSteps() == 2;
                const float value = isSwitch ? (float) ((block / (k + 3)) % 2 == 0 && block % 13 == 0)
                                             : (float) ((block * 7 + k * 31) % 97) / 96.0f * 0.01f;
                moving[k]->setValue(value);
            }
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample(c, i, std::sin(0.01f * (float) (block * 512 + i)));
            instance->processBlock(buffer, midi);
        };

        for (int block = 0; block < 2; ++block)
            runBlock(block);

        AllocationCounter::setFilter(calledFromModule);
        {
            AllocationCounter::Scope counting;
            for (int block = 2; block < 2002; ++block)
                runBlock(block);
            counts = { counting.count(), counting.frees() };
        }
        AllocationCounter::setFilter(nullptr);
    });
    audio.join();

    instance->releaseResources();
    return counts;
}
} // namespace

TEST(PluginModuleHostAllocTest, NoHeapCallsInThePluginModuleOnTheAudioThread)
{
    Vst3TestHost host;
    for (int channels : { 1, 2 })
    {
        SCOPED_TRACE(channels == 1 ? "mono" : "stereo");
        const auto counts = heapCallsWhileProcessing(host, channels);
        EXPECT_EQ(counts.allocations, 0);
        EXPECT_EQ(counts.frees, 0);
    }
}

TEST(PluginModuleHostAllocTest, TheCounterSeesTheModulesHeapCallsAndNotTheHosts)
{
    Vst3TestHost host;
    auto instance = host.createInstance();
    ASSERT_NE(instance, nullptr);
    dl_iterate_phdr(findModule, nullptr);
    void* warm[4];
    backtrace(warm, 4);

    AllocationCounter::setFilter(calledFromModule);
    long fromTest = -1, fromModule = -1;
    {
        AllocationCounter::Scope counting;
        auto* p = std::malloc(64);
        asm volatile("" : : "r"(p) : "memory");
        std::free(p);
        fromTest = counting.count() + counting.frees();
    }
    {
        // Saving a state builds XML and text inside the module.
        juce::MemoryBlock state;
        AllocationCounter::Scope counting;
        instance->getStateInformation(state);
        fromModule = counting.count();
    }
    AllocationCounter::setFilter(nullptr);

    EXPECT_EQ(fromTest, 0);
    EXPECT_GT(fromModule, 0);
}

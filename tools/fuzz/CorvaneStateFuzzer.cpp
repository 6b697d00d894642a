// libFuzzer target over the parsers of outside input. The first byte picks
// the parser, the rest is its input:
//   0  host state block through setStateInformation
//   1  preset file, made active with setCurrentlyActivePreset
//   2  product chunk through setPluginSpecificStateInformation
//   3  per-user settings file, read through the persistent storage as an
//      instance reads it (stored parameters, stored defaults, strings,
//      integers, bytes) and then written, which keeps a damaged file aside
// After each input the processor must still be sound (every program value a
// number in 0..1, a program index in range, a group and reference that
// exist); anything else aborts, so libFuzzer keeps the input.
//
// With CORVANE_FUZZ_WRITE_SEEDS=<folder> it writes one valid input per parser
// there and exits: the seeds the run starts from.

#include "framework/platform/TaJucePreferencesStore.h"
#include "framework/processor/TaJucePersistentStorage.h"
#include "framework/processor/TaJucePresetFileBrowser.h"
#include "product/CorvaneProcessor.h"

#include <cmath>
#include <cstdlib>

namespace
{
struct QuietLogger : juce::Logger
{
    void logMessage(const juce::String&) override {}
};

struct Harness
{
    Harness()
    {
        // Never the developer's own settings or presets: a folder the script
        // names (and clears), else a fresh temporary one.
        const char* requested = std::getenv("CORVANE_FUZZ_HOME");
        const auto home = requested != nullptr
                              ? juce::File(juce::String::fromUTF8(requested))
                              : juce::File::getSpecialLocation(juce::File::tempDirectory)
                                    .getChildFile("corvane-fuzz-" + juce::Uuid().toString());
        home.createDirectory();
        ::setenv("HOME", home.getFullPathName().toRawUTF8(), 1);

        processor = std::make_unique<CorvaneProcessor>();
        juce::Logger::setCurrentLogger(&quiet);
        const auto folder = TaJucePresetFileBrowser::getUserBaseFolder(processor.get());
        folder.createDirectory();
        presetFile = folder.getChildFile("Fuzz.tvp");
        settingsFile = TaJucePreferencesStore(TaJucePersistentStorage::getDomain()).getFile();
    }

    ~Harness() { juce::Logger::setCurrentLogger(nullptr); }

    void checkSound()
    {
        auto& p = *processor;
        for (int program = 0; program < p.getNumPrograms(); ++program)
            for (int i = 0; i < p.getNumParameters(); ++i)
            {
                const float v = p.getProgramSet(program).params[i].value;
                if (! (std::isfinite(v) && v >= 0.0f && v <= 1.0f))
                    std::abort();
            }
        if (p.getCurrentProgram() < 0 || p.getCurrentProgram() >= p.getNumPrograms() || p.getGroupId() > 15
            || p.getReferenceCode() > 2)
            std::abort();
    }

    void writeSeeds(const juce::File& folder)
    {
        folder.createDirectory();
        auto write = [&](const char* name, char target, const juce::MemoryBlock& bytes) {
            juce::MemoryBlock seed(&target, 1);
            seed.append(bytes.getData(), bytes.getSize());
            folder.getChildFile(name).replaceWithData(seed.getData(), seed.getSize());
        };

        processor->setParam(CorvaneParam::DelayAmountL, 0.25f, true, false);
        juce::MemoryBlock state;
        processor->getStateInformation(state);
        write("state", 0, state);

        TaJucePresetFile preset(processor.get(), "", "Fuzz");
        preset.readFrom();
        preset.setTags({ "seed", "tags" });
        preset.save();
        juce::MemoryBlock file;
        presetFile.loadFileAsData(file);
        write("preset", 1, file);

        juce::MemoryBlock chunk;
        processor->getPluginSpecificStateInformation(chunk);
        write("chunk", 2, chunk);

        TaJucePersistentStorage::StorePluginFloat("PersistentParamMapVersion", 0.001f);
        TaJucePersistentStorage::StorePluginFloat("TJDEFAULT Delay Slider 1", 0.5f);
        TaJucePersistentStorage::StorePluginString("TJDEFAULT_PRESET_FILE", "Fuzz");
        juce::MemoryBlock settings;
        settingsFile.loadFileAsData(settings);
        write("settings", 3, settings);
    }

    juce::ScopedJuceInitialiser_GUI juce;
    QuietLogger quiet;
    std::unique_ptr<CorvaneProcessor> processor;
    juce::File presetFile;
    juce::File settingsFile;
};

Harness* g_pHarness = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_pHarness = new Harness();
    if (const char* seeds = std::getenv("CORVANE_FUZZ_WRITE_SEEDS"))
    {
        g_pHarness->writeSeeds(juce::File(juce::String::fromUTF8(seeds)));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const juce::uint8* data, size_t size)
{
    if (size == 0 || size > (size_t) std::numeric_limits<int>::max())
        return 0;

    auto& h = *g_pHarness;
    const auto* input = data + 1;
    const int inputSize = (int) size - 1;
    switch (data[0] % 4)
    {
        case 0:
            h.processor->setStateInformation(input, inputSize);
            break;
        case 1:
            if (inputSize == 0)
                h.presetFile.deleteFile() && h.presetFile.create().wasOk();
            else
                h.presetFile.replaceWithData(input, (size_t) inputSize);
            h.processor->setCurrentlyActivePreset("", "Fuzz");
            break;
        case 2:
            h.processor->setPluginSpecificStateInformation(input, inputSize);
            break;
        default:
        {
            h.settingsFile.getParentDirectory().createDirectory();
            h.settingsFile.replaceWithData(input, (size_t) inputSize);
            float value = 0.0f;
            int number = 0;
            int numBytes = 0;
            if (TaJucePersistentStorage::QueryStoredPluginParamValue("PersistentParamMapVersion", value)
                && ! (value >= 0.0f && value <= 1.0f))
                std::abort();
            TaJucePersistentStorage::QueryStoredPluginString("TJDEFAULT_PRESET_FILE");
            TaJucePersistentStorage::QueryStoredPluginInt("ShowDebugFeatures", &number);
            TaJucePersistentStorage::QueryStoredPluginBinary("ExportSupport", &numBytes);
            h.processor->restoreDefaultParams();
            TaJucePersistentStorage::StorePluginFloat("Probe", 0.5f);
            // Damaged files kept aside would pile up over a long run.
            for (const auto& aside : h.settingsFile.getParentDirectory().findChildFiles(juce::File::findFiles, false, "*.corrupt*"))
                aside.deleteFile();
            break;
        }
    }
    h.checkSound();
    return 0;
}

// The processor's active preset file and the stored defaults with their
// start-up migration into the "Default" preset.

#include "framework/processor/TaJucePersistentStorage.h"
#include "framework/processor/TaJucePresetFileBrowser.h"
#include "product/CorvaneProcessor.h"
#include "support/CapturingLogger.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace CorvaneParam;

namespace
{
// Exposes the start-up state and lets a test play a newer parameter map.
struct Processor : CorvaneProcessor
{
    using TaJuceProcessorBase::m_nNumFactoryPrograms;
    using TaJuceProcessorBase::m_nNumUserPrograms;
    using TaJuceProcessorBase::m_bStateRestored;

    // Raising this above a preset's file version makes loading that preset call the mapping below.
    int paramMapVersion = 1;
    std::vector<int> mappedFrom;
    int getParamMapVersion() override { return paramMapVersion; }
    void performParamMappingToNextVersion(int fromVersion) override
    {
        mappedFrom.push_back(fromVersion);
        // Version 1 kept the right delay in the left slot.
        setParam(DelayAmountR, getParam(DelayAmountL).value, true, true);
    }
};

// Built without a processor; every preset in these tests is written under this folder.
juce::File userBase()
{
    return TaJucePresetFileBrowser::getUserBaseFolder(nullptr).getChildFile("Stereo");
}

// The storage key is "TJDEFAULT " followed by the parameter's display name.
void storeDefault(const char* parameterName, float value)
{
    ASSERT_TRUE(TaJucePersistentStorage::StorePluginFloat(juce::String("TJDEFAULT ") + parameterName, value));
}

// Only reports whether a float is stored under the key; the value itself is discarded.
bool hasStoredDefault(const char* parameterName)
{
    float value = 0.0f;
    return TaJucePersistentStorage::QueryStoredPluginFloat(juce::String("TJDEFAULT ") + parameterName, value);
}

// An empty folder writes into the base folder itself; each preset gets the tag "t" and the
// FileVersion given.
void writePreset(const juce::String& folder, const juce::String& name, const juce::String& parameters,
                 int fileVersion = 1)
{
    const auto dir = folder.isEmpty() ? userBase() : userBase().getChildFile(folder);
    ASSERT_TRUE(dir.createDirectory().wasOk());
    ASSERT_TRUE(dir.getChildFile(name + ".tvp").replaceWithText(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAVIKAudioPreset FileVersion=\"" + juce::String(fileVersion)
        + "\"><Parameters " + parameters + "/><Tags>t</Tags></TAVIKAudioPreset>"));
}

// No processor in this fixture, so each test can store defaults before building one.
struct StoredDefaultsTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
};

// The processor is built before the log capture, so the capture sees only lines logged during the
// test.
struct ActivePresetTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    Processor p;
    CapturingLogger log;
};
}

TEST_F(StoredDefaultsTest, AreMigratedOnceIntoTheDefaultPreset)
{
    storeDefault("Delay Slider 1", 0.5f);
    storeDefault("Channel 2 Polarity", 1.0f);
    // A value of -1e8 counts as no default: Bypass starts at 0, and its key is deleted along with
    // the others.
    storeDefault("Bypass", -1e8f);   // counts as none
    ASSERT_TRUE(TaJucePersistentStorage::StorePluginString("TJDEFAULT_PRESET_FILE", "Default"));
    const auto file = userBase().getChildFile("Default.tvp");
    // The processor's constructor creates the folders and writes Default.tvp from the stored
    // defaults.
    ASSERT_FALSE(userBase().exists()) << "the user folders do not exist before the first start";

    {
        Processor p;
        EXPECT_FLOAT_EQ(p.getParam(DelayAmountL).value, 0.5f);
        EXPECT_FLOAT_EQ(p.getParam(PolarityR).value, 1.0f);
        EXPECT_FLOAT_EQ(p.getParam(Bypass).value, 0.0f);
        // The migrated preset is the single user program and is current.
        EXPECT_EQ(p.m_nNumUserPrograms, 1);
        EXPECT_EQ(p.getProgramName(p.getCurrentProgram()), "Default");
        EXPECT_FLOAT_EQ(p.getParamSetB().params[DelayAmountL].value, 0.5f) << "B starts as a copy of the program";

        ASSERT_TRUE(file.existsAsFile());
        TaJucePresetFile preset(&p, "", "Default");
        ASSERT_TRUE(preset.load(TaJucePresetFile::readDocument(file)));
        EXPECT_FLOAT_EQ(preset.getValues().params[DelayAmountL].value, 0.5f);
        EXPECT_FLOAT_EQ(preset.getValues().params[PolarityR].value, 1.0f);

        // After a successful migration the stored defaults are removed while the preset keys
        // remain.
        EXPECT_FALSE(p.hasRegDefaultParams());
        EXPECT_FALSE(hasStoredDefault("Delay Slider 1"));
        EXPECT_FALSE(hasStoredDefault("Bypass"));
        EXPECT_EQ(TaJucePersistentStorage::QueryStoredPluginString("TJDEFAULT_PRESET_FILE"), "Default")
            << "the preset keys stay";
    }

    // With the file deleted and no defaults left, a new processor writes nothing and DelayAmountL
    // starts at 0.
    ASSERT_TRUE(file.deleteFile());
    Processor second;
    EXPECT_FALSE(file.exists()) << "nothing left to migrate, nothing written";
    EXPECT_FLOAT_EQ(second.getParam(DelayAmountL).value, 0.0f);
}

TEST_F(StoredDefaultsTest, AreKeptWhenTheDefaultPresetCannotBeWritten)
{
    storeDefault("Delay Slider 1", 0.5f);
    // A file where the preset folders belong: the folder cannot be created.
    const auto blocker = userBase().getParentDirectory().getParentDirectory();
    ASSERT_TRUE(blocker.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE(blocker.replaceWithText("in the way"));

    {
        Processor p;
        EXPECT_FLOAT_EQ(p.getParam(DelayAmountL).value, 0.5f);
        EXPECT_TRUE(p.hasRegDefaultParams()) << "the defaults are not lost";
    }

    // With the blocker gone, the next processor migrates the kept defaults and then removes them.
    ASSERT_TRUE(blocker.deleteFile());
    Processor later;
    EXPECT_TRUE(userBase().getChildFile("Default.tvp").existsAsFile());
    EXPECT_FALSE(later.hasRegDefaultParams());
}

TEST_F(StoredDefaultsTest, NothingToMigrateWhenEveryDefaultIsUnset)
{
    storeDefault("Delay Slider 1", -1e8f);
    // A binary entry under a default key together with an unset float leaves nothing to migrate,
    // so no file is written and the float key stays.
    ASSERT_TRUE(TaJucePersistentStorage::StorePluginBinary("TJDEFAULT Bypass", "\x01\x02\x03", 3));
    Processor p;
    EXPECT_FALSE(p.hasRegDefaultParams());
    EXPECT_FALSE(userBase().getChildFile("Default.tvp").exists());
    EXPECT_TRUE(hasStoredDefault("Delay Slider 1")) << "not ours to delete without a migration";
}

TEST_F(StoredDefaultsTest, StoreAndRestoreRoundTrip)
{
    Processor p;
    p.setParam(DelayAmountR, 0.75f, true, false);
    p.getCurrentPresetFile().init(&p, "Mix (old)", "Lead/1");
    p.storeCurrentParamsAsDefault();
    // The folder is stored in its escaped on-disk form, while the name is stored as its display
    // form.
    EXPECT_EQ(TaJucePersistentStorage::QueryStoredPluginString("TJDEFAULT_PRESET_FOLDER"), "Mix &28old&29");
    EXPECT_EQ(TaJucePersistentStorage::QueryStoredPluginString("TJDEFAULT_PRESET_FILE"), "Lead/1");

    p.setParam(DelayAmountR, 0.0f, true, false);
    p.getCurrentPresetFile().init(&p, "", "");
    // Restoring brings back the values, the folder, the name, and the current program's name.
    EXPECT_TRUE(p.restoreDefaultParams());
    EXPECT_FLOAT_EQ(p.getParam(DelayAmountR).value, 0.75f);
    EXPECT_EQ(p.getCurrentPresetFolder(), "Mix &28old&29");
    EXPECT_EQ(p.getCurrentPresetName(), "Lead/1");
    EXPECT_EQ(p.getProgramName(p.getCurrentProgram()), "Lead/1");

    // A stored folder that would leave the preset folders is refused.
    CapturingLogger log;
    // A stored ".." folder is refused with a log line, and the folder set just before the restore
    // is kept.
    ASSERT_TRUE(TaJucePersistentStorage::StorePluginString("TJDEFAULT_PRESET_FOLDER", ".."));
    p.getCurrentPresetFile().init(&p, "Kept", "Kept");
    p.restoreDefaultParams();
    EXPECT_EQ(p.getCurrentPresetFolder(), "Kept");
    EXPECT_GE(log.countLinesContaining({ "refused" }), 1);

    p.deleteRegDefaultParams();
    EXPECT_FALSE(p.hasRegDefaultParams());
}

TEST_F(StoredDefaultsTest, WithoutPresetFilesTheDefaultsFillTheUserPrograms)
{
    Processor p;
    // Stored after construction, so only the re-run initialisation below can see it.
    storeDefault("Delay Slider 2", 0.25f);
    p.setUsesPresetFiles(false);
    p.m_nNumFactoryPrograms = 0;
    p.m_nNumUserPrograms = 0;
    // With both program counts reset and no preset files, initialisation fills all 46 programs as
    // user programs.
    p.initialiseDefaultsAndPrograms();

    for (int program = 0; program < 46; ++program)
    {
        EXPECT_EQ(p.getProgramName(program), juce::String::formatted("User%02d", program + 1));
        EXPECT_FLOAT_EQ(p.getProgramSet(program).params[DelayAmountR].value, 0.25f) << program;
        // Parameters with no stored default take their registered initial value, 0.099 for
        // Routing.
        EXPECT_FLOAT_EQ(p.getProgramSet(program).params[Routing].value, 0.099f) << "registered initial value";
    }
    EXPECT_EQ(p.m_nNumUserPrograms, 46);
    EXPECT_TRUE(hasStoredDefault("Delay Slider 2")) << "without preset files the defaults stay stored";
}

//==============================================================================
TEST_F(ActivePresetTest, FreshInstanceAppliesTheDefaultPreset)
{
    // "Default" is chosen even though "Another" comes first alphabetically.
    writePreset("", "Another", "DelayAmountL=\"0.1\"");
    writePreset("", "Default", "DelayAmountL=\"0.3\" PolarityL=\"1\"");
    writePreset("", "Zed", "DelayAmountL=\"0.9\"");

    // With no state restored, the first layout applies the default preset, makes its values the
    // host's defaults and clears the undo history, so nothing counts as changed from the preset.
    p.processorLayoutsChanged();   // the host's first layout, no state restored
    EXPECT_FLOAT_EQ(p.getParam(DelayAmountL).value, 0.3f);
    EXPECT_FLOAT_EQ(p.getParam(PolarityL).value, 1.0f);
    EXPECT_EQ(p.getCurrentPresetName(), "Default");
    EXPECT_EQ(p.getProgramName(p.getCurrentProgram()), "Default");
    EXPECT_FLOAT_EQ(p.getParameters()[DelayAmountL]->getDefaultValue(), 0.3f) << "the host's default is the preset's";
    EXPECT_FALSE(p.canUndo());
    EXPECT_FALSE(p.hasParameterChangedFromMostRecentPreset());

    // Without "Default" the first preset of the top folder is taken.
    userBase().getChildFile("Default.tvp").deleteFile();
    // Run again without "Default", the setup falls back to the alphabetically first preset in the
    // top folder.
    p.setupDefaultPreset();
    EXPECT_EQ(p.getCurrentPresetName(), "Another");
    EXPECT_FLOAT_EQ(p.getParam(DelayAmountL).value, 0.1f);
}

TEST_F(ActivePresetTest, NavigationStepsThroughTheFolderWithUndo)
{
    writePreset("Drums", "Kick", "DelayAmountL=\"0.1\"");
    writePreset("Drums", "Snare", "DelayAmountL=\"0.2\"");
    writePreset("Drums", "Toms", "DelayAmountL=\"0.3\"");
    // "Toms" is the last preset in the folder, so Next wraps to "Kick".
    ASSERT_TRUE(p.setCurrentlyActivePreset("Drums", "Toms"));
    // Cleared so undo covers only the navigation steps below.
    p.clearUndoHistory();

    p.setParam(PresetNext, 1.0f, true, false);
    EXPECT_EQ(p.getCurrentPresetName(), "Kick") << "next wraps to the first";
    EXPECT_FLOAT_EQ(p.getParam(DelayAmountL).value, 0.1f);
    p.beginNewTransaction();
    p.setParam(PresetPrev, 1.0f, true, false);
    EXPECT_EQ(p.getCurrentPresetName(), "Toms") << "previous wraps to the last";
    // Undo reverts the step to "Kick" together with its values and folder.
    p.setParam(Undo, 1.0f, true, false);
    EXPECT_EQ(p.getCurrentPresetName(), "Kick");
    EXPECT_FLOAT_EQ(p.getParam(DelayAmountL).value, 0.1f);
    EXPECT_EQ(p.getCurrentPresetFolder(), "Drums");

    // The parameters drift from the preset; excluded ones do not count.
    p.setParam(Routing, 0.5f, true, false);
    EXPECT_FALSE(p.hasParameterChangedFromMostRecentPreset());
    p.setParam(DelayAmountL, 0.15f, true, false);
    EXPECT_TRUE(p.hasParameterChangedFromMostRecentPreset());
}

TEST_F(ActivePresetTest, PresetOfAnotherParameterMapIsMappedForward)
{
    writePreset("", "Old", "DelayAmountL=\"0.4\" DelayAmountR=\"0\"", 1);
    // The file records version 1 while the processor reports 3; exactly one mapping call, from 1,
    // is recorded.
    p.paramMapVersion = 3;
    ASSERT_TRUE(p.setCurrentlyActivePreset("", "Old"));
    EXPECT_EQ(p.mappedFrom, std::vector<int> { 1 });
    EXPECT_FLOAT_EQ(p.getParam(DelayAmountR).value, 0.4f);
    EXPECT_FLOAT_EQ(p.getCurrentPresetFile().getValues().params[DelayAmountR].value, 0.4f);
    // After mapping, the mapped value is in both the processor and the preset object, which now
    // reports the processor's version.
    EXPECT_EQ(p.getCurrentPresetFile().getFileVersion(), 3);
}

TEST_F(ActivePresetTest, UnsafePresetNamesAreRefusedAndTheActiveOneKept)
{
    writePreset("Drums", "Kick", "DelayAmountL=\"0.1\"");
    ASSERT_TRUE(p.setCurrentlyActivePreset("Drums", "Kick"));
    // Each pair has an unsafe folder or name; every refusal logs and keeps "Drums"/"Kick" active.
    for (auto [folder, name] : { std::pair { "..", "Kick" }, std::pair { ".", "x" }, std::pair { "Drums", ".." } })
    {
        const int before = log.getLines().size();
        EXPECT_FALSE(p.setCurrentlyActivePreset(folder, name));
        EXPECT_GT(log.getLines().size(), before);
        EXPECT_EQ(p.getCurrentPresetFolder(), "Drums");
        EXPECT_EQ(p.getCurrentPresetName(), "Kick");
    }
}

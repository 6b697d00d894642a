// Preset files as a host sees them: a freshly inserted instance starts from
// the user's "Default" preset.

#include "support/TemporaryHome.h"
#include "support/Vst3TestHost.h"

#include <gtest/gtest.h>

namespace
{
// TemporaryHome is declared before the host, so it is constructed before the host and destroyed
// after it.
struct PresetFilesHostTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    Vst3TestHost host;

    // This is the stereo channel folder under the user application data directory, where the test
    // places the preset files.
    juce::File stereoUserFolder() const
    {
        return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
            .getChildFile("TAVIK Audio/Presets/Corvane_1/Stereo");
    }
};
}

TEST_F(PresetFilesHostTest, FreshInstanceStartsFromTheDefaultPreset)
{
    // createDirectory also creates any missing parent folders.
    ASSERT_TRUE(stereoUserFolder().createDirectory().wasOk());
    ASSERT_TRUE(stereoUserFolder().getChildFile("Default.tvp").replaceWithText(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAVIKAudioPreset RegistryPath=\"Corvane_1\" Version=\"1.1.0.6\" "
        "FileVersion=\"1\"><Parameters DelayAmountL=\"0.375\" PolarityR=\"1\"/><Tags/></TAVIKAudioPreset>"));
    // A second preset with a different delay (0.75). The checks expect 0.375, which shows the
    // instance picks the file named Default rather than any other file in the folder.
    ASSERT_TRUE(stereoUserFolder().getChildFile("Another.tvp").replaceWithText(
        "<TAVIKAudioPreset><Parameters DelayAmountL=\"0.75\"/></TAVIKAudioPreset>"));

    auto instance = host.createInstance();
    ASSERT_NE(instance, nullptr);
    // The layout is left as the instance created it; the stereo folder is where its Default is
    // expected.
    instance->prepareToPlay(48000.0, 512);

    const auto framework = juce::parseXML(Vst3TestHost::splitState(Vst3TestHost::pluginOwnState(*instance)).frameworkXml);
    ASSERT_NE(framework, nullptr);
    const auto* presetData = framework->getChildByName("PRESETDATA");
    ASSERT_NE(presetData, nullptr);
    // An empty FOLDERNAME means the preset sits directly in the channel folder, not in a
    // subfolder.
    EXPECT_EQ(presetData->getStringAttribute("FILENAME"), "Default");
    EXPECT_EQ(presetData->getStringAttribute("FOLDERNAME"), "");
    // The current program is the child named PRESET plus CURRENTPRESET. It must hold the Default
    // file's values and name.
    const auto* program = framework->getChildByName("PRESET" + framework->getStringAttribute("CURRENTPRESET"));
    ASSERT_NE(program, nullptr);
    EXPECT_DOUBLE_EQ(program->getDoubleAttribute("DelayAmountL"), 0.375);
    EXPECT_DOUBLE_EQ(program->getDoubleAttribute("PolarityR"), 1.0);
    EXPECT_EQ(program->getStringAttribute("PRESETNAME"), "Default");
}

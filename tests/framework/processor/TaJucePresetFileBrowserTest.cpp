// Preset folders and stepping through presets.

#include "framework/processor/TaJucePersistentStorage.h"
#include "framework/processor/TaJucePresetFileBrowser.h"
#include "product/CorvaneProcessor.h"
#include "support/CapturingLogger.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Members are built in declaration order. JUCE is initialised and the temporary home set up before
// the processor, whose constructor registers the read-only folder. They are destroyed in reverse
// order.
struct PresetBrowserTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    CorvaneProcessor p;   // registers the read-only folder "Installed"

    juce::File userBase() { return TaJucePresetFileBrowser::getUserBaseFolder(&p); }

    // An empty folder name puts presets directly in the base folder. Each preset is a .tvp file
    // holding only a root element.
    void addPresets(const juce::String& folder, const juce::StringArray& names)
    {
        const auto dir = folder.isEmpty() ? userBase() : userBase().getChildFile(folder);
        ASSERT_TRUE(dir.createDirectory().wasOk());
        for (const auto& name : names)
            ASSERT_TRUE(dir.getChildFile(name + ".tvp").replaceWithText("<TAVIKAudioPreset/>"));
    }

    // Both helpers return only the display name of the preset reached.
    juce::String next(const juce::String& folder, const juce::String& name)
    {
        return TaJucePresetFileBrowser::getNextPresetFile(&p, folder, name).getName();
    }
    juce::String prev(const juce::String& folder, const juce::String& name)
    {
        return TaJucePresetFileBrowser::getPrevPresetFile(&p, folder, name).getName();
    }
};
}

TEST_F(PresetBrowserTest, BaseFoldersFollowTheChannelCount)
{
    // The last part, Stereo, matches the processor's two channels. Without a processor, the base
    // stops one folder higher.
    EXPECT_EQ(userBase(), juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                              .getChildFile("TAVIK Audio/Presets/Corvane_1/Stereo"));
    EXPECT_TRUE(userBase().isAChildOf(home.getFolder()));
    EXPECT_EQ(TaJucePresetFileBrowser::getInstalledBaseFolder(&p).getFullPathName(),
              TaJucePersistentStorage::getInstalledFilePath("Presets") + "/Stereo");
    EXPECT_EQ(TaJucePresetFileBrowser::getUserBaseFolder(nullptr), userBase().getParentDirectory());
}

TEST_F(PresetBrowserTest, ReadOnlyFoldersComeFirstThenTheUsersSortedIgnoringCase)
{
    // The first listing of an empty base folder creates "User" for later ones.
    EXPECT_EQ(TaJucePresetFileBrowser::getFolders(&p), juce::StringArray { "Installed" });
    // The User folder now exists, but it is listed only from the next call on.
    EXPECT_TRUE(userBase().getChildFile("User").isDirectory());
    EXPECT_EQ(TaJucePresetFileBrowser::getFolders(&p), (juce::StringArray { "Installed", "User" }));

    userBase().getChildFile("User").deleteRecursively();
    // A & followed by two hex digits is shown as that character, and hidden folders are left out.
    // A user folder named like a read-only one is listed once, first. The rest sort ignoring case.
    for (const char* name : { "user b", "User A", "Installed", "Mix &28old&29", ".hidden" })
        ASSERT_TRUE(userBase().getChildFile(name).createDirectory().wasOk());
    EXPECT_EQ(TaJucePresetFileBrowser::getFolders(&p),
              (juce::StringArray { "Installed", "Mix (old)", "User A", "user b" }));

    // createFolder refuses a read-only name, so nothing is made inside the user folder of that
    // name.
    EXPECT_FALSE(TaJucePresetFileBrowser::createFolder(&p, "Installed")) << "read-only names are not created";
    EXPECT_FALSE(userBase().getChildFile("Installed").getChildFile("x").exists());
}

TEST_F(PresetBrowserTest, StepsWrapInsideTheFolder)
{
    addPresets("Drums", { "Kick", "Snare", "Toms" });
    addPresets("Solo", { "Only" });
    addPresets("Empty", {});

    struct Case { const char* folder; const char* from; const char* next; const char* prev; };
    // Kick, Snare and Toms are in name order, so next from Toms wraps to Kick and prev from Kick
    // wraps to Toms. A missing name gives Kick both ways, and a lone preset steps to itself.
    const Case cases[] = {
        { "Drums", "Kick", "Snare", "Toms" },
        { "Drums", "Toms", "Kick", "Snare" },   // wraps at both ends
        { "Drums", "Gone", "Kick", "Kick" },    // a name no longer there: the first
        { "Solo", "Only", "Only", "Only" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(next(c.folder, c.from), c.next) << c.folder << "/" << c.from;
        EXPECT_EQ(prev(c.folder, c.from), c.prev) << c.folder << "/" << c.from;
        // The step also reports the folder it stayed in.
        EXPECT_EQ(TaJucePresetFileBrowser::getNextPresetFile(&p, c.folder, c.from).getFolder(), c.folder);
    }

    // Two display names with one file name are the same preset.
    int index = -1;
    addPresets("Escaped", { "A &28x&29", "B" });
    // The display name A (x) matches the escaped file name, and index is set to its position, 0.
    TaJucePresetFileBrowser::findPresetFile(&p, "Escaped", "A (x)", index);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(next("Escaped", "A &28x&29"), "B");

    // A folder without presets gives the first preset of the first folder
    // that the listing puts first ("Installed", which has none here).
    const auto fallback = TaJucePresetFileBrowser::getNextPresetFile(&p, "Empty", "x");
    // The fallback has an empty name and names no existing file.
    EXPECT_EQ(fallback.getName(), "");
    EXPECT_FALSE(fallback.getFile().exists());
}

TEST_F(PresetBrowserTest, DefaultIsFoundInTheTopFolder)
{
    // The presets sit in the top folder in name order, so Default has index 1.
    addPresets("", { "Another", "Default", "Zed" });
    int index = -1;
    const auto preset = TaJucePresetFileBrowser::getDefaultPresetFile(&p, index);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(preset.getName(), "Default");
    EXPECT_EQ(preset.getFolder(), "");

    userBase().getChildFile("Default.tvp").deleteFile();
    TaJucePresetFileBrowser::getDefaultPresetFile(&p, index);
    // Without Default.tvp the index is set to -1.
    EXPECT_EQ(index, -1);
}

TEST_F(PresetBrowserTest, UnsafeFolderNamesListNothingAndCreateNothing)
{
    CapturingLogger log;
    addPresets("", { "Top" });
    // A dot and two dots are refused for both listing and creating, and each refusal logs a line,
    // giving at least 4 in all.
    for (const char* folder : { "..", "." })
    {
        EXPECT_TRUE(TaJucePresetFileBrowser::getNamesInFolder(&p, folder).isEmpty()) << folder;
        EXPECT_FALSE(TaJucePresetFileBrowser::createFolder(&p, folder)) << folder;
    }
    EXPECT_GE(log.countLinesContaining({ "refused" }), 4);

    // "../x" is escaped into one harmless folder name below the base.
    ASSERT_TRUE(TaJucePresetFileBrowser::createFolder(&p, "../x"));
    EXPECT_TRUE(userBase().getChildFile("..&2Fx").isDirectory());
    EXPECT_FALSE(userBase().getSiblingFile("x").exists());
}

// Every processor's constructor registers the read-only folders again, on
// whatever thread the host builds it, while another instance may be listing.
TEST_F(PresetBrowserTest, TheReadOnlyListCanBeRegisteredAgainWhileAnotherInstanceLists)
{
    // One thread keeps registering the read-only list again while this thread lists 200 times.
    // Every listing must still start with Installed and report it as read-only.
    std::atomic<bool> stop { false };
    std::thread constructing([&] {
        while (! stop)
            TaJucePresetFileBrowser::setReadonlyFolders({ { "Installed", true } });
    });
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_EQ(TaJucePresetFileBrowser::getFolders(&p)[0], "Installed");
        EXPECT_TRUE(TaJucePresetFileBrowser::isReadonlyFolder("Installed"));
    }
    // stop is atomic, so the loop sees it and ends before the join.
    stop = true;
    constructing.join();
}

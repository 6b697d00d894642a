// One preset on disk: name escaping, the file format, capture, save, load
// and apply, and the checks that keep names inside the preset folders.

#include "framework/processor/TaJucePresetFile.h"
#include "framework/processor/TaJucePresetFileBrowser.h"
#include "product/CorvaneProcessor.h"
#include "support/CapturingLogger.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace CorvaneParam;

namespace
{
// Members are built in declaration order, so JUCE is initialised and the temporary home is in
// place before the processor exists, and the log capture starts only after the processor has been
// built.
struct PresetFileTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    CorvaneProcessor p;
    CapturingLogger log;

    // Resolved through the processor; every preset this fixture writes, and every preset
    // constructed with an empty folder, sits directly in this folder.
    juce::File userBase() { return TaJucePresetFileBrowser::getUserBaseFolder(&p); }

    // Creating the folder here gives root-level saves and writePreset a directory to write into; a
    // failed ASSERT in SetUp ends the test before its body runs.
    void SetUp() override { ASSERT_TRUE(userBase().createDirectory().wasOk()); }

    // Writes raw text under the name plus ".tvp" with no escaping, so callers pass names that
    // escaping would leave unchanged; the file is returned so a test can read it back.
    juce::File writePreset(const juce::String& name, const juce::String& text)
    {
        const auto file = userBase().getChildFile(name + ".tvp");
        EXPECT_TRUE(file.replaceWithText(text));
        return file;
    }
};
}

// Unsafe characters become '&' plus two upper-case hex digits of their code ('(' is 0x28, giving
// "&28"), some characters are dropped and cannot come back, and characters already safe pass
// through unchanged.
TEST(PresetFileNames, EscapingKeepsNamesSafeOnDiskAndComesBack)
{
    // display is what the user typed, filename is its expected form on disk, and back is the
    // display name recovered from that filename.
    struct Case { const char* display; const char* filename; const char* back; };
    const Case cases[] = {
        { "Bass (old)/2", "Bass &28old&29&2F2", "Bass (old)/2" },
        { "Caf\xc3\xa9 #1", "Caf 1", "Caf 1" },   // the accented letter and '#' are dropped
        { "a\\b<c>d|e:f*g?h\"i", "a&5Cb&3Cc&3Ed&7Ce&3Af&2Ag&3Fh&22i", "a\\b<c>d|e:f*g?h\"i" },
        { "Plain-name_1.2, ok+!", "Plain-name_1.2, ok+!", "Plain-name_1.2, ok+!" },
        { "semi;quote'eq=[x]", "semiquoteeqx", "semiquoteeqx" },
    };
    for (const auto& c : cases)
    {
        const auto filename = TaJucePresetFile::convertDisplayToFilename(juce::String::fromUTF8(c.display));
        EXPECT_EQ(filename, c.filename) << c.display;
        // Converting an escaped name again must be a no-op, so '&' in an existing escape such as
        // "&28" is never escaped a second time.
        EXPECT_EQ(TaJucePresetFile::convertDisplayToFilename(filename), filename) << "a second conversion changes nothing";
        EXPECT_EQ(TaJucePresetFile::convertFilenameToDisplay(filename), c.back) << c.display;
    }

    // Older files escaped with '%'; lower-case escapes are not ours.
    EXPECT_EQ(TaJucePresetFile::convertFilenameToDisplay("Bass %28old%29"), "Bass (old)");
    // Only '&' followed by two upper-case hex digits is decoded, so "&2f" stays literal text
    // rather than becoming '/'.
    EXPECT_EQ(TaJucePresetFile::convertFilenameToDisplay("a&2fb"), "a&2fb");
}

// Refused are "." and "..", names holding '/' or '\\', and a leading '~'; an empty name, "..." and
// an escaped slash such as "&2F" pass. Each refusal logs exactly one line and each acceptance logs
// none.
TEST(PresetFileNames, NamesThatLeaveTheFolderAreRefused)
{
    // There is no fixture here, so the test makes its own log capture.
    CapturingLogger log;
    struct Case { const char* name; bool safe; };
    const Case cases[] = {
        { "", true }, { "Bass", true }, { "...", true }, { "..&2F..&2Fetc", true },
        { ".", false }, { "..", false }, { "a/b", false }, { "..\\x", false }, { "/etc", false }, { "~/x", false },
    };
    for (const auto& c : cases)
    {
        // Taking the count before each call lets every case be checked for exactly the lines it
        // added.
        const int before = log.getLines().size();
        EXPECT_EQ(TaJucePresetFile::isSafeName(c.name, "preset name"), c.safe) << c.name;
        EXPECT_EQ(log.getLines().size() - before, c.safe ? 0 : 1) << "a refusal is logged: " << c.name;
    }
}

// Two layers of protection: separators in names and folders are escaped so they never form extra
// path levels, while "." and ".." are refused outright and yield an empty juce::File.
TEST_F(PresetFileTest, NamesAndFoldersStayInsideThePresetFolders)
{
    const auto base = userBase();

    // Separators in a name are escaped, so they never reach the disk.
    for (const char* name : { "../../evil", "/etc/passwd", "..\\..\\evil" })
    {
        // An empty folder string means the root of the user preset folder.
        const TaJucePresetFile preset(&p, "", name);
        EXPECT_TRUE(preset.getFile().isAChildOf(base)) << name;
        // The parent is exactly the base, so no subfolder was created from the separators in the
        // name.
        EXPECT_EQ(preset.getFile().getParentDirectory(), base) << name;
    }
    // A folder string with separators becomes one escaped subfolder, so the file's grandparent is
    // still the base folder.
    for (const char* folder : { "../..", "/etc" })
        EXPECT_EQ(TaJucePresetFile(&p, folder, "x").getFile().getParentDirectory().getParentDirectory(), base) << folder;

    // Dot folders and dot names would, so they give no file at all.
    const auto before = log.getLines().size();
    // A refused folder or name leaves the file as a default-constructed juce::File instead of a
    // path that points outside.
    EXPECT_EQ(TaJucePresetFile(&p, "..", "x").getFile(), juce::File());
    EXPECT_EQ(TaJucePresetFile(&p, ".", "x").getSubFolder(), juce::File());
    EXPECT_EQ(TaJucePresetFile(&p, "", "..").getFile(), juce::File());
    // At least three lines, one per refusal above; EXPECT_GE allows a refusal to log more than one
    // line.
    EXPECT_GE(log.getLines().size() - before, 3);
}

// Full round trip: capture from the processor, save, check the XML layout, load into a second
// object, then apply back to the processor.
TEST_F(PresetFileTest, SavedPresetLoadsBackWithValuesTagsAndProductData)
{
    p.setParam(DelayAmountL, 0.25f, true, false);
    p.setParam(PolarityR, 1.0f, true, false);
    p.setTrackName("Overhead L");

    // Construction only names the preset; nothing is captured until readFrom is called.
    TaJucePresetFile saved(&p, "", "Bass (old)/2");
    // Saving before any capture fails and creates no file.
    EXPECT_FALSE(saved.save()) << "nothing captured yet";
    EXPECT_FALSE(saved.getFile().exists());

    // readFrom copies the processor's current parameter values into the preset object.
    ASSERT_TRUE(saved.readFrom());
    saved.setTags({ "drums", "live" });
    // A successful save also renames the processor's current program to the preset's display name.
    ASSERT_TRUE(saved.save());
    EXPECT_EQ(saved.getFile().getFileName(), "Bass &28old&29&2F2.tvp");
    EXPECT_EQ(p.getProgramName(p.getCurrentProgram()), "Bass (old)/2");
    // Exactly one file remains after the save, so the temporary file used during writing has been
    // removed.
    EXPECT_EQ(userBase().findChildFiles(juce::File::findFiles, false).size(), 1) << "no temporary file is left";

    const auto text = saved.getFile().loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "TAVIKAudioPreset");
    EXPECT_EQ(xml->getStringAttribute("RegistryPath"), "Corvane_1");
    EXPECT_EQ(xml->getStringAttribute("Version"), "1.1.0.6");
    EXPECT_EQ(xml->getIntAttribute("FileVersion"), 1);
    // One attribute per host parameter, which is ten for this product.
    EXPECT_EQ(xml->getChildByName("Parameters")->getNumAttributes(), 10);
    EXPECT_EQ(xml->getChildByName("SpecificData")->getFirstChildElement()->getTagName(), "StateInfo");
    // Tags are written as a single space-separated text.
    EXPECT_EQ(xml->getChildByName("Tags")->getAllSubText(), "drums live");

    // A second object with the same folder and name resolves to the same escaped file.
    TaJucePresetFile loaded(&p, "", "Bass (old)/2");
    // readDocument parses the file and load fills the object from the parsed document.
    ASSERT_TRUE(loaded.load(TaJucePresetFile::readDocument(loaded.getFile())));
    for (int i = 0; i < 10; ++i)
    {
        // When the file names every parameter, the working values and the values read from the
        // file agree; compare the partial-file test, where the two differ.
        EXPECT_EQ(loaded.getValues().params[i].value, saved.getValues().params[i].value) << i;
        EXPECT_EQ(loaded.getLoadedValues().params[i].value, saved.getValues().params[i].value) << i;
    }
    EXPECT_EQ(loaded.getTags(), saved.getTags());
    EXPECT_EQ(loaded.getSpecificData().toString(), saved.getSpecificData().toString());
    EXPECT_EQ(loaded.getFileVersion(), 1);

    // Apply: the values reach the processor; the track's name, group and
    // role belong to the project and stay.
    p.setParam(DelayAmountL, 0.0f, true, false);
    p.setTrackName("changed");
    // writeTo pushes the loaded values into the processor, but the track name set above survives.
    ASSERT_TRUE(loaded.writeTo());
    EXPECT_FLOAT_EQ(p.getParam(DelayAmountL).value, 0.25f);
    EXPECT_EQ(p.getTrackName(), "changed");
}

// A file holding only two parameters, with no Tags and no FileVersion, shows what load does with
// each missing part.
TEST_F(PresetFileTest, MissingPartsKeepWhatTheObjectHeld)
{
    writePreset("Partial", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<TAVIKAudioPreset><Parameters BypassL=\"1\" DelayAmountR=\"0.5\"/></TAVIKAudioPreset>");
    TaJucePresetFile preset(&p, "", "Partial");
    preset.setTags({ "keep" });
    // The default is changed before loading, so 0.125 can only have come from the slot default.
    p.getParam(DelayAmountL).defaultValue = 0.125f;

    ASSERT_TRUE(preset.load(TaJucePresetFile::readDocument(preset.getFile())));
    EXPECT_EQ(preset.getValues().params[BypassL].value, 1.0f);
    EXPECT_EQ(preset.getValues().params[DelayAmountR].value, 0.5f);
    EXPECT_EQ(preset.getValues().params[DelayAmountL].value, 0.125f) << "a missing parameter takes its slot's default";
    // -1 in the loaded values marks a parameter the file did not contain.
    EXPECT_EQ(preset.getLoadedValues().params[DelayAmountL].value, -1.0f);
    EXPECT_EQ(preset.getLoadedValues().params[BypassL].value, 1.0f);
    // With no Tags element in the file, the tags set before load are kept.
    EXPECT_EQ(preset.getTags(), juce::StringArray { "keep" });
    EXPECT_EQ(preset.getFileVersion(), 0) << "no FileVersion reads as 0";
}

// Covers two failure paths: a folder that does not exist, and a target path already taken by a
// directory.
TEST_F(PresetFileTest, FailedSaveIsReportedAndKeepsTheProgramName)
{
    p.changeProgramName(p.getCurrentProgram(), "Before");
    // "No Such Folder" is never created, so the write has nowhere to go.
    TaJucePresetFile preset(&p, "No Such Folder", "Lost");
    ASSERT_TRUE(preset.readFrom());

    EXPECT_FALSE(preset.save());
    EXPECT_FALSE(preset.isSaved());
    EXPECT_EQ(p.getProgramName(p.getCurrentProgram()), "Before");
    // Exactly one log line holds both "could not save" and the preset's name.
    EXPECT_EQ(log.countLinesContaining({ "could not save", "Lost" }), 1);

    // The target's name taken by a folder: the rename fails, the temporary goes.
    TaJucePresetFile blocked(&p, "", "Blocked");
    // Creating a file inside the preset's own path turns "Blocked.tvp" into a directory.
    ASSERT_TRUE(blocked.getFile().getChildFile("inside").create().wasOk());
    ASSERT_TRUE(blocked.readFrom());
    EXPECT_FALSE(blocked.save());
    EXPECT_EQ(p.getProgramName(p.getCurrentProgram()), "Before");
    // findFiles skips the "Blocked.tvp" directory, so a count of zero shows the temporary file was
    // removed after the failed rename.
    EXPECT_EQ(userBase().findChildFiles(juce::File::findFiles, false).size(), 0) << "the temporary file is gone";
}

TEST_F(PresetFileTest, SavingReplacesAnExistingPresetWhole)
{
    // A thousand repetitions make the old file far longer than the new XML, so writing over it in
    // place would leave old bytes at the end.
    const auto file = writePreset("Again", juce::String::repeatedString("old content ", 1000));
    TaJucePresetFile preset(&p, "", "Again");
    ASSERT_TRUE(preset.readFrom());
    ASSERT_TRUE(preset.save());
    EXPECT_FALSE(file.loadFileAsString().contains("old content"));
    // The whole file must parse, which it would not if old text trailed the XML.
    EXPECT_NE(juce::parseXML(file), nullptr);
}

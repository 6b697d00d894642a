// Host state and preset files as outside input: damaged, truncated, oversized
// and hostile bytes never crash the processor or leave it unsound; each is
// logged. Also the restore of programs and of the active preset file.

#include "framework/processor/TaJucePresetFileBrowser.h"
#include "product/CorvaneProcessor.h"
#include "product/CorvaneRegistry.h"
#include "support/CapturingLogger.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

using namespace CorvaneParam;

namespace
{
// Returns the string's UTF-8 bytes without a terminating NUL, because getNumBytesAsUTF8 does not
// count it. wrap() appends that NUL itself.
juce::MemoryBlock bytesOf(const juce::String& text)
{
    return juce::MemoryBlock(text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Concatenates the blocks in list order into one block. An empty list yields an empty block.
juce::MemoryBlock join(std::initializer_list<juce::MemoryBlock> parts)
{
    juce::MemoryBlock all;
    for (const auto& part : parts)
        all.append(part.getData(), part.getSize());
    return all;
}

// The bytes of a literal as written, invalid UTF-8 included.
juce::MemoryBlock rawBytes(const char* bytes)
{
    // strlen stops at the first zero byte, so literals passed here can carry any byte except NUL.
    return juce::MemoryBlock(bytes, std::strlen(bytes));
}

// "VC2!", the 32-bit length, the text and a NUL, as JUCE wraps XML.
juce::MemoryBlock wrap(const juce::MemoryBlock& xml, juce::int64 lengthField = -1)
{
    // The length is cast to 32 bits, so 0xffffffff still fits. The default of -1 means the XML's
    // real size is used. Example: 10 bytes of XML give 4 + 4 + 10 + 1 = 19 bytes, and the length
    // field holds 10, not counting the NUL.
    juce::MemoryBlock block("VC2!", 4);
    const auto length = (juce::uint32) (lengthField >= 0 ? lengthField : (juce::int64) xml.getSize());
    // Swapping on big-endian hosts keeps the field little-endian in memory, which is the order
    // frameworkText reads back with littleEndianInt.
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian(length);
    block.append(&littleEndian, 4);
    block.append(xml.getData(), xml.getSize());
    block.append("", 1);
    return block;
}

juce::MemoryBlock wrap(const juce::String& xml, juce::int64 lengthField = -1)
{
    return wrap(bytesOf(xml), lengthField);
}

// The XML text of a state's framework part.
juce::String frameworkText(const juce::MemoryBlock& state)
{
    // Expects a state produced by save(), whose header is intact. The length sits at offset 4 and
    // the text starts at offset 8.
    const auto* bytes = static_cast<const char*>(state.getData());
    return juce::String::fromUTF8(bytes + 8, (int) juce::ByteOrder::littleEndianInt(bytes + 4));
}

juce::MemoryBlock randomBytes(juce::Random& random, int size)
{
    // Callers pass a seeded juce::Random, so the bytes repeat on every run.
    juce::MemoryBlock block((size_t) size);
    random.fillBitsRandomly(block.getData(), block.getSize());
    return block;
}

juce::String nested(int depth)
{
    // Depth 3 gives "<a><a><a></a></a></a>". Depth 200000 gives 1,400,000 characters of nesting.
    return juce::String::repeatedString("<a>", depth) + juce::String::repeatedString("</a>", depth);
}

// Entities that expand to a billion copies, and one that names a local file.
const juce::String kLaughs = "<!DOCTYPE MYPLUGINSETTINGS [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                             "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                             "<MYPLUGINSETTINGS CURRENTPRESET=\"0\"><PRESET0 PRESETNAME=\"&d;\"/></MYPLUGINSETTINGS>";
// Besides the SYSTEM identifier, the text uses an entity &x; that no declaration defines.
const juce::String kExternal = "<!DOCTYPE MYPLUGINSETTINGS SYSTEM \"/etc/passwd\">"
                               "<MYPLUGINSETTINGS><PRESET0 PRESETNAME=\"&x;\"/></MYPLUGINSETTINGS>";

// The using-declaration makes the base's protected m_bStateRestored public for tests.
struct Processor : CorvaneProcessor
{
    using TaJuceProcessorBase::m_bStateRestored;
};

// Members are built in declaration order. JUCE is initialised and the temporary home is in place
// before the processor exists, and the registry's group names are copied before the processor is
// constructed.
struct ProcessorStateTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    juce::StringArray savedGroupNames { CorvaneRegistry::get().groupTrackingStrArray };
    Processor p;
    CapturingLogger log;

    // CorvaneRegistry::get() is reached from every test, and a restored state may change its group
    // names. Putting them back keeps one test from seeing another's.
    void TearDown() override { CorvaneRegistry::get().groupTrackingStrArray = savedGroupNames; }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock state;
        p.getStateInformation(state);
        return state;
    }
    void restore(const juce::MemoryBlock& state) { p.setStateInformation(state.getData(), (int) state.getSize()); }

    // Every value a host or a later save could see is one the processor can hold.
    void expectSound(const std::string& what)
    {
        // Covers 46 programs of 10 parameters each. A NaN fails std::isfinite, and every value
        // must be a normalised 0..1 value. ASSERT in a helper returns only from the helper, so the
        // calling test goes on.
        for (int program = 0; program < 46; ++program)
            for (int i = 0; i < 10; ++i)
            {
                const float v = p.getProgramSet(program).params[i].value;
                ASSERT_TRUE(std::isfinite(v) && v >= 0.0f && v <= 1.0f) << what << ": program " << program << " param " << i;
            }
        EXPECT_GE(p.getCurrentProgram(), 0) << what;
        EXPECT_LT(p.getCurrentProgram(), 46) << what;
        EXPECT_LE(p.getGroupId(), 15) << what;
        EXPECT_LE(p.getReferenceCode(), 2) << what;

        // And it still saves a state that restores.
        const auto parts = juce::parseXML(frameworkText(save()));
        ASSERT_NE(parts, nullptr) << what;
        EXPECT_EQ(parts->getTagName(), "MYPLUGINSETTINGS") << what;
    }
};
}

TEST_F(ProcessorStateTest, DamagedHostStateIsLoggedAndLeavesASoundState)
{
    // A track name and a parameter away from its default make a restored good state tell itself
    // apart from a reset.
    p.setParam(DelayAmountL, 0.25f, true, false);
    p.setTrackName("Kick In");
    const auto good = save();
    const auto* goodBytes = static_cast<const char*>(good.getData());
    // Takes apart the layout wrap() builds: the length at offset 4, the XML from offset 8, a NUL
    // at 8 + length, and the product part after it. Example: with a length of 1000, the product
    // part starts at byte 1009.
    const auto xmlLength = (juce::int64) juce::ByteOrder::littleEndianInt(goodBytes + 4);
    const auto frameworkXml = juce::String::fromUTF8(goodBytes + 8, (int) xmlLength);
    const auto product = juce::MemoryBlock(goodBytes + 9 + xmlLength, good.getSize() - 9 - (size_t) xmlLength);
    // Each cut is a prefix of the good state. cut(6) holds the marker and two of the four length
    // bytes.
    auto cut = [&](juce::int64 n) { return juce::MemoryBlock(goodBytes, (size_t) n); };
    // A fixed seed makes the random cases the same on every run.
    juce::Random random(20240611);

    struct Case { std::string name; juce::MemoryBlock bytes; };
    // The length cases pair a correct XML body with a field that claims more than the block holds
    // (2 GiB or 4 GiB), less than the XML (so part of it runs into the product part), or nothing.
    std::vector<Case> cases = {
        { "three bytes", bytesOf("VC2") },
        { "marker only", bytesOf("VC2!") },
        { "half a length field", cut(6) },
        { "header only", cut(8) },
        { "cut inside the XML", cut(8 + xmlLength / 2) },
        { "cut before the NUL", cut(8 + xmlLength) },
        { "cut inside the product part", cut(9 + xmlLength + 20) },
        { "length field of 4 GiB - 1", join({ wrap(frameworkXml, 0xffffffffLL), product }) },
        { "length field of 2 GiB - 1", join({ wrap(frameworkXml, 0x7fffffffLL), product }) },
        { "length field too short", join({ wrap(frameworkXml, xmlLength / 2), product }) },
        { "length field zero", join({ wrap(frameworkXml, 0), product }) },
        { "bad XML", join({ wrap(frameworkXml.replace("<PRESET3 ", "<PRESET3 <<")), product }) },
        { "invalid UTF-8", join({ wrap(rawBytes("<MYPLUGINSETTINGS CURRENTPRESET=\"\xff\xfe\"/>")), product }) },
        { "truncated UTF-8 sequence", join({ wrap(rawBytes("<MYPLUGINSETTINGS a=\"\xf0\x9f")), product }) },
        { "wrong root", join({ wrap(frameworkXml.replace("MYPLUGINSETTINGS", "OTHERSETTINGS")), product }) },
        { "huge and negative numbers",
          join({ wrap("<MYPLUGINSETTINGS CURRENTPRESET=\"99999999999999999999\"><PRESET0 DelayAmountL=\"1e308\" "
                      "DelayAmountR=\"-5\" PolarityL=\"nan\" PolarityR=\"inf\" BypassL=\"-1e400\" BypassR=\"1e3080989999\"/></MYPLUGINSETTINGS>"), product }) },
        { "negative program", join({ wrap("<MYPLUGINSETTINGS CURRENTPRESET=\"-3\"/>"), product }) },
        { "deep nesting", join({ wrap("<MYPLUGINSETTINGS>" + nested(200000) + "</MYPLUGINSETTINGS>"), product }) },
        { "processing instruction before text", join({ wrap("<MYPLUGINSETTINGS><?pi x?>text</MYPLUGINSETTINGS>"), product }) },
        { "entity expansion", join({ wrap(kLaughs), product }) },
        { "external entity", join({ wrap(kExternal), product }) },
        { "bad base64", join({ wrap("<MYPLUGINSETTINGS LOADEDFROMPREV=\"%%%\"/>"), product }) },
        { "product part not XML", join({ wrap(frameworkXml), bytesOf("StateInfo Version=2") }) },
        { "product part with hostile numbers",
          join({ wrap(frameworkXml), bytesOf("<StateInfo Version=\"99999999999\" TrackName=\"x\" GroupID=\"1e300\" "
                                             "GroupReference=\"-99999999999999\"/>") }) },
        { "product part nested deep", join({ wrap(frameworkXml), bytesOf(nested(100000)) }) },
        { "product part invalid UTF-8", join({ wrap(frameworkXml), rawBytes("<StateInfo TrackName=\"\xc3\"/>") }) },
        { "product part cut inside a UTF-8 sequence", join({ wrap(frameworkXml), rawBytes("<StateInfo TrackName=\"\xe2\x82") }) },
        { "random bytes", randomBytes(random, 4096) },
        { "random bytes after the header", join({ bytesOf("VC2!"), randomBytes(random, 2000) }) },
        { "random bytes as the product part", join({ wrap(frameworkXml), randomBytes(random, 300) }) },
    };

    for (const auto& c : cases)
    {
        // Counts log lines before the restore, so each case must add at least one line of its own.
        const int before = log.getLines().size();
        restore(c.bytes);
        EXPECT_GT(log.getLines().size(), before) << c.name << ": the damage is logged";
        expectSound(c.name);

        // The instance takes a good state again afterwards.
        restore(good);
        EXPECT_FLOAT_EQ(p.getParam(DelayAmountL).value, 0.25f) << c.name;
        EXPECT_EQ(p.getTrackName(), "Kick In") << c.name;
    }

    // Empty input: nothing to restore, nothing broken.
    p.setStateInformation(nullptr, 0);
    p.setStateInformation(goodBytes, -5);
    expectSound("empty");
}

TEST_F(ProcessorStateTest, DamagedPresetFilesAreLoggedAndLeaveASoundState)
{
    // The folder is created first because save() writes the good preset into it.
    const auto folder = TaJucePresetFileBrowser::getUserBaseFolder(&p);
    ASSERT_TRUE(folder.createDirectory().wasOk());
    p.setParam(DelayAmountL, 0.25f, true, false);
    p.setTrackName("Kick In");
    // The good preset is saved with DelayAmountL at 0.25. Its text is the source for the truncated
    // and wrong-root cases.
    TaJucePresetFile good(&p, "", "Good");
    ASSERT_TRUE(good.readFrom() && good.save());
    const auto goodText = good.getFile().loadFileAsString();
    juce::Random random(7);

    // loads is the expected result of setCurrentlyActivePreset. logged defaults to true; only the
    // product-data case, which loads, is excused from logging.
    struct Case { std::string name; juce::MemoryBlock bytes; bool loads; bool logged = true; };
    std::vector<Case> cases = {
        { "empty file", {}, false },
        { "truncated", bytesOf(goodText.substring(0, goodText.length() / 2)), false },
        { "invalid UTF-8", rawBytes("<TAVIKAudioPreset><Parameters DelayAmountL=\"\xc0\xaf\"/></TAVIKAudioPreset>"), false },
        { "wrong root", bytesOf(goodText.replace("TAVIKAudioPreset", "SomethingElse")), false },
        { "processing instruction before text", bytesOf("<TAVIKAudioPreset><Tags><?pi?>a b</Tags></TAVIKAudioPreset>"), false },
        { "entity expansion", bytesOf(kLaughs.replace("MYPLUGINSETTINGS", "TAVIKAudioPreset")), false },
        { "external entity", bytesOf(kExternal.replace("MYPLUGINSETTINGS", "TAVIKAudioPreset")), false },
        { "deep nesting", bytesOf("<TAVIKAudioPreset>" + nested(200000) + "</TAVIKAudioPreset>"), false },
        { "oversized", bytesOf("<TAVIKAudioPreset><Tags>" + juce::String::repeatedString("x", 5 * 1024 * 1024)
                               + "</Tags></TAVIKAudioPreset>"), false },
        { "random bytes", randomBytes(random, 3000), false },
        { "huge and negative numbers",
          bytesOf("<TAVIKAudioPreset FileVersion=\"99999999999999\"><Parameters DelayAmountL=\"1e308\" "
                  "DelayAmountR=\"-5\" PolarityL=\"nan\" PolarityR=\"-inf\" BypassR=\"1e3080989999\"/></TAVIKAudioPreset>"), true },
        // A preset's product data is not applied (it belongs to the project).
        { "hostile product data",
          bytesOf("<TAVIKAudioPreset><SpecificData><StateInfo Version=\"2\" GroupID=\"99999999999999999\" "
                  "GroupReference=\"-4\"/></SpecificData></TAVIKAudioPreset>"), true, false },
    };

    for (const auto& c : cases)
    {
        // Every case overwrites the same Bad.tvp, so each load sees only that case's bytes.
        const auto file = folder.getChildFile("Bad.tvp");
        // (replaceWithData deletes the file when given no bytes)
        ASSERT_TRUE(c.bytes.isEmpty() ? file.deleteFile() && file.create().wasOk()
                                      : file.replaceWithData(c.bytes.getData(), c.bytes.getSize())) << c.name;
        const int before = log.getLines().size();
        // The huge-numbers case is expected to load, yet expectSound below still demands values in
        // 0..1.
        EXPECT_EQ(p.setCurrentlyActivePreset("", "Bad"), c.loads) << c.name;
        if (c.logged)
        {
            EXPECT_GT(log.getLines().size(), before) << c.name << ": the damage is logged";
        }
        expectSound(c.name);

        // Switching to the good preset afterwards proves the bad one did not block later loads.
        ASSERT_TRUE(p.setCurrentlyActivePreset("", "Good")) << c.name;
        EXPECT_FLOAT_EQ(p.getParam(DelayAmountL).value, 0.25f) << c.name;
    }
}

TEST_F(ProcessorStateTest, RestoreSelectsTheSavedProgramAndKeepsEveryProgramsOwnValues)
{
    p.setUsesPresetFiles(false);
    p.setCurrentProgram(0);
    p.setParam(DelayAmountL, 0.1f, true, false);
    p.changeProgramName(0, "Zero");
    p.setCurrentProgram(7);
    p.setParam(ParamMapVersion, 0.001f, true, true);
    p.setParam(DelayAmountL, 0.7f, true, false);
    p.changeProgramName(7, "Seven");
    // Saved with program 7 current. Program 0 holds 0.1 and the name "Zero"; program 7 holds 0.7
    // and the name "Seven".
    const auto state = save();

    Processor fresh;
    fresh.setUsesPresetFiles(false);
    fresh.setStateInformation(state.getData(), (int) state.getSize());
    EXPECT_EQ(fresh.getCurrentProgram(), 7);
    EXPECT_FLOAT_EQ(fresh.getParam(DelayAmountL).value, 0.7f);
    EXPECT_EQ(fresh.getProgramName(7), "Seven");
    EXPECT_EQ(fresh.getProgramName(0), "Zero");
    EXPECT_FLOAT_EQ(fresh.getProgramSet(0).params[DelayAmountL].value, 0.1f) << "program 0 keeps its own values";
    EXPECT_FALSE(fresh.canUndo()) << "a restored project starts a new history";

    // The host's layout after the restore re-reads the active preset; with
    // none active, the restored program keeps its name.
    fresh.processorLayoutsChanged();
    EXPECT_EQ(fresh.getProgramName(7), "Seven");

    juce::MemoryBlock again;
    fresh.getStateInformation(again);
    // Only the framework XML is compared, not the product part after it.
    EXPECT_EQ(frameworkText(again), frameworkText(state)) << "the framework part saves back unchanged";
}

TEST_F(ProcessorStateTest, RestoreMakesTheSavedPresetFileActive)
{
    const auto folder = TaJucePresetFileBrowser::getUserBaseFolder(&p);
    ASSERT_TRUE(folder.getChildFile("Drums").createDirectory().wasOk());
    p.setParam(DelayAmountL, 0.5f, true, false);
    TaJucePresetFile preset(&p, "Drums", "Kick (dry)");
    ASSERT_TRUE(preset.readFrom() && preset.save());
    ASSERT_TRUE(p.setCurrentlyActivePreset("Drums", "Kick (dry)"));
    p.changeProgramName(5, "Program five");
    const auto state = save();

    Processor fresh;
    fresh.setStateInformation(state.getData(), (int) state.getSize());
    EXPECT_EQ(fresh.getCurrentPresetFolder(), "Drums");
    EXPECT_EQ(fresh.getCurrentPresetName(), "Kick (dry)");
    EXPECT_TRUE(fresh.getCurrentPresetFile().isLoaded());
    // The current program takes the preset's name, while program 5 keeps the name it was given.
    EXPECT_EQ(fresh.getProgramName(fresh.getCurrentProgram()), "Kick (dry)");
    EXPECT_EQ(fresh.getProgramName(5), "Program five");

    // "Default" with no folder names the default preset; another name without a folder is ignored.
    struct Case { const char* folder; const char* file; const char* activeAfter; };
    // The first case makes Default active. Each later case then shows that an unknown name without
    // a folder, or ".." as folder or file, leaves Default active with an empty folder.
    for (const auto& c : { Case { "", "Default", "Default" }, Case { "", "Other", "Default" },
                           Case { "..", "Kick", "Default" }, Case { "Drums", "..", "Default" } })
    {
        juce::XmlElement root("MYPLUGINSETTINGS");
        auto* data = root.createNewChildElement("PRESETDATA");
        data->setAttribute("FOLDERNAME", c.folder);
        data->setAttribute("FILENAME", c.file);
        juce::MemoryBlock block;
        // copyXmlToBinary produces the same marker, length, text and NUL layout that wrap() builds
        // by hand.
        juce::AudioProcessor::copyXmlToBinary(root, block);
        fresh.setStateInformation(block.getData(), (int) block.getSize());
        EXPECT_EQ(fresh.getCurrentPresetName(), c.activeAfter) << c.folder << "/" << c.file;
        EXPECT_EQ(fresh.getCurrentPresetFolder(), "") << c.folder << "/" << c.file;
    }
}

// A host saves on its own thread while the message thread renames the
// program (a preset loaded or saved): each save holds one whole name.
TEST_F(ProcessorStateTest, ASaveWhileTheProgramIsRenamedHoldsOneOfTheNames)
{
    p.setUsesPresetFiles(false);
    const juce::StringArray names { "A program name long enough to live on the heap", "Another such name, as long" };
    p.changeProgramName(0, names[0]);
    std::atomic<bool> stop { false };
    // Starting at i = 1, the thread alternates names[1] and names[0] until stop is set.
    std::thread renaming([&] {
        for (int i = 1; ! stop; ++i)
            p.changeProgramName(0, names[i % 2]);
    });
    // Thirty saves on the test thread race the renames. Each saved PRESET0 name must be exactly
    // one of the two, never a blend.
    for (int i = 0; i < 30; ++i)
    {
        const auto xml = juce::parseXML(frameworkText(save()));
        const auto* program = xml != nullptr ? xml->getChildByName("PRESET0") : nullptr;
        EXPECT_TRUE(program != nullptr && names.contains(program->getStringAttribute("PRESETNAME")));
        EXPECT_TRUE(names.contains(p.getProgramName(0)));
    }
    // Join before the fixture's processor is destroyed, since the lambda holds p by reference.
    stop = true;
    renaming.join();
}

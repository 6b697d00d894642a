// A project saved with three grouped instances and restored by another
// process: every value, name, group and reference comes back, and the state
// has the byte layout hosts store.

#include "support/TemporaryHome.h"
#include "support/TestChildProcess.h"
#include "support/Vst3TestHost.h"

#include <gtest/gtest.h>

namespace
{
// The first of these instances acts as coordinator and is the only one that stores group names.
constexpr int kNumInstances = 3;

// trackName, group and reference go into the product chunk; params are applied through the host's
// parameter list.
struct Setting
{
    const char* trackName;
    int group, reference;
    // Each entry is a host parameter index and a normalised value.
    std::vector<std::pair<int, float>> params;   // host index, value
};

// Delays (6, 7), polarities (8, 9) and channel bypasses (4, 5) per instance.
const Setting kSettings[kNumInstances] = {
    { "Kick In", 2, 1, { { 6, 0.125f }, { 9, 1.0f } } },
    { "Kick Out", 2, 0, { { 7, 0.25f }, { 8, 1.0f }, { 4, 1.0f } } },
    { "Vocal", 5, 2, { { 6, 0.5f }, { 7, 0.0625f }, { 5, 1.0f } } },
};

// Builds a Version 2 StateInfo chunk. Only the coordinator gets all 16 group names. Names 2 and 5
// contain &, < and >, so they only survive the round trip if escaped; the rest run from "Group A"
// to "Group P" ('A' + 15).
juce::String chunkFor(const Setting& s, bool storesGroupNames)
{
    juce::XmlElement chunk("StateInfo");
    chunk.setAttribute("Version", 2);
    chunk.setAttribute("TrackName", s.trackName);
    chunk.setAttribute("GroupID", s.group);
    chunk.setAttribute("GroupReference", s.reference);
    chunk.setAttribute("StoredGroupNames", storesGroupNames ? 1 : 0);
    if (storesGroupNames)
        for (int g = 0; g < 16; ++g)
            chunk.setAttribute("GroupNames" + juce::String(g),
                               g == 2 ? juce::String("Drums & Co") : g == 5 ? juce::String("Lead <Vox>")
                                                                         : juce::String("Group ") + (char) ('A' + g));
    // A single line with no XML header, because expectLayout rejects a chunk that starts with
    // "<?xml".
    return chunk.toString(juce::XmlElement::TextFormat().withoutHeader().singleLine());
}

// The framework part of an own state with another product chunk after it.
juce::MemoryBlock withProductChunk(const juce::MemoryBlock& own, const juce::String& chunk)
{
    const auto* bytes = static_cast<const char*>(own.getData());
    // The framework part is 4 magic bytes, a 4-byte length, the text and a NUL. A length of 200
    // therefore keeps 209 bytes, and the new chunk replaces everything after them.
    const auto frameworkLength = (size_t) juce::ByteOrder::littleEndianInt(bytes + 4) + 9;
    juce::MemoryBlock result(bytes, frameworkLength);
    result.append(chunk.toRawUTF8(), chunk.getNumBytesAsUTF8());
    return result;
}

// Processes one silent 512-sample stereo block.
void runBlock(juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer(2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock(buffer, midi);
}

// "VC2!", a 32-bit little-endian length, the MYPLUGINSETTINGS text, a NUL,
// then the product's StateInfo chunk.
void expectLayout(const juce::MemoryBlock& own, const Setting& s, bool coordinator)
{
    const auto* bytes = static_cast<const juce::uint8*>(own.getData());
    ASSERT_GT(own.getSize(), 9u);
    EXPECT_EQ(std::memcmp(bytes, "VC2!", 4), 0);
    // bytes[7] is widened to uint32 before the 24-bit shift; otherwise the byte would be promoted
    // to int, and a top bit of 1 would overflow a signed shift.
    const auto length = (size_t) (bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | ((juce::uint32) bytes[7] << 24));
    // The length must leave room for the NUL and at least one chunk byte: with length 200, the NUL
    // is byte 208 and the chunk starts at 209.
    ASSERT_LT(9 + length, own.getSize());
    EXPECT_EQ(bytes[8 + length], 0);
    const auto framework = juce::parseXML(juce::String::fromUTF8((const char*) bytes + 8, (int) length));
    ASSERT_NE(framework, nullptr);
    EXPECT_EQ(framework->getTagName(), "MYPLUGINSETTINGS");
    EXPECT_NE(framework->getChildByName("PRESETDATA"), nullptr);
    // PRESET45 is the last of the 46 programs, so every program is written out.
    EXPECT_NE(framework->getChildByName("PRESET45"), nullptr);

    const auto chunkText = juce::String::fromUTF8((const char*) bytes + 9 + length, (int) (own.getSize() - 9 - length));
    EXPECT_FALSE(chunkText.startsWith("<?xml")) << "the chunk has no XML header";
    const auto chunk = juce::parseXML(chunkText);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(chunk->getTagName(), "StateInfo");
    EXPECT_EQ(chunk->getIntAttribute("Version"), 2);
    EXPECT_EQ(chunk->getStringAttribute("TrackName"), s.trackName);
    EXPECT_EQ(chunk->getIntAttribute("GroupID"), s.group);
    EXPECT_EQ(chunk->getIntAttribute("GroupReference"), s.reference);
    EXPECT_EQ(chunk->getIntAttribute("StoredGroupNames"), coordinator ? 1 : 0);
    // Group name attributes appear only in the coordinator's chunk.
    EXPECT_EQ(chunk->hasAttribute("GroupNames2"), coordinator);
    if (coordinator)
    {
        EXPECT_EQ(chunk->getStringAttribute("GroupNames2"), "Drums & Co");
        EXPECT_EQ(chunk->getStringAttribute("GroupNames5"), "Lead <Vox>");
        EXPECT_EQ(chunk->getStringAttribute("GroupNames15"), "Group P");
    }

    const auto* program = framework->getChildByName("PRESET" + framework->getStringAttribute("CURRENTPRESET"));
    ASSERT_NE(program, nullptr);
    // Maps a host index to the framework attribute in host order; for example, 6 gives
    // DelayAmountL and 9 gives PolarityR.
    for (const auto& [index, value] : s.params)
        EXPECT_FLOAT_EQ((float) program->getDoubleAttribute(juce::String(std::array { "Routing", "TimecodeFramerate",
            "ParamMapVersion", "Bypass", "BypassL", "BypassR", "DelayAmountL", "DelayAmountR", "PolarityL", "PolarityR" }[index])), value)
            << s.trackName << " parameter " << index;
}

// Gives names like instance0.own or instance2.host.
juce::File stateFile(const juce::File& folder, int instance, const char* kind)
{
    return folder.getChildFile("instance" + juce::String(instance) + "." + kind);
}

struct StateRoundTripHostTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
};
}

TEST_F(StateRoundTripHostTest, SavedProjectComesBackInAnotherProcess)
{
    TemporaryHome home;   // the child inherits it
    Vst3TestHost host;
    std::unique_ptr<juce::AudioPluginInstance> instances[kNumInstances];
    // All three instances exist before any is configured, so the first created is the coordinator
    // here and again in the child, which creates them in the same order.
    for (auto& instance : instances)
    {
        instance = host.createInstance();
        ASSERT_NE(instance, nullptr);
        instance->prepareToPlay(48000.0, 512);
    }

    // For each instance the parameters are set, one block is processed, and the product chunk is
    // replaced, with group names only for k == 0.
    for (int k = 0; k < kNumInstances; ++k)
    {
        auto& instance = *instances[k];
        for (const auto& [index, value] : kSettings[k].params)
            instance.getParameters()[index]->setValueNotifyingHost(value);
        runBlock(instance);
        // Groups, references and group names are set in the editor; a test
        // hands them over through the product's own chunk.
        ASSERT_TRUE(Vst3TestHost::setPluginOwnState(
            instance, withProductChunk(Vst3TestHost::pluginOwnState(instance), chunkFor(kSettings[k], k == 0))));
    }

    const auto folder = home.getFolder().getChildFile("saved");
    ASSERT_TRUE(folder.createDirectory().wasOk());
    // Each instance's layout is checked before saving. Two files are kept per instance: the own
    // state for comparison and the host state for restoring.
    for (int k = 0; k < kNumInstances; ++k)
    {
        const auto own = Vst3TestHost::pluginOwnState(*instances[k]);
        expectLayout(own, kSettings[k], k == 0);
        juce::MemoryBlock hostState;
        instances[k]->getStateInformation(hostState);
        ASSERT_TRUE(stateFile(folder, k, "own").replaceWithData(own.getData(), own.getSize()));
        ASSERT_TRUE(stateFile(folder, k, "host").replaceWithData(hostState.getData(), hostState.getSize()));
    }

    TestChildProcess child;
    // The child gets the folder path as its task and must pass within 120 seconds.
    ASSERT_TRUE(child.start("StateRoundTripHostTest.ChildRestoresTheSavedProject", folder.getFullPathName()));
    EXPECT_TRUE(child.waitAndCheckPassed(120000)) << child.getOutput();
}

TEST_F(StateRoundTripHostTest, ChildRestoresTheSavedProject)
{
    // The folder is built before the check; an empty task skips the test before the folder is
    // used.
    const juce::File folder(TestChildProcess::getTask());
    if (TestChildProcess::getTask().isEmpty())
        GTEST_SKIP() << "runs only as the child of SavedProjectComesBackInAnotherProcess";

    Vst3TestHost host;
    std::unique_ptr<juce::AudioPluginInstance> instances[kNumInstances];
    for (auto& instance : instances)
    {
        instance = host.createInstance();
        ASSERT_NE(instance, nullptr);
        instance->prepareToPlay(48000.0, 512);
    }

    // Only the host state is restored, in creation order, so each saved state goes to the instance
    // in the same position.
    for (int k = 0; k < kNumInstances; ++k)
    {
        juce::MemoryBlock hostState;
        ASSERT_TRUE(stateFile(folder, k, "host").loadFileAsData(hostState));
        instances[k]->setStateInformation(hostState.getData(), (int) hostState.getSize());
    }

    // Each restored own state must have the saved layout again, and its framework and product XML
    // must match the saved text exactly, not just in value.
    for (int k = 0; k < kNumInstances; ++k)
    {
        juce::MemoryBlock saved;
        ASSERT_TRUE(stateFile(folder, k, "own").loadFileAsData(saved));
        const auto restored = Vst3TestHost::pluginOwnState(*instances[k]);
        expectLayout(restored, kSettings[k], k == 0);

        // Every program's values and names, the current program and the
        // preset file, the chunk: all as saved.
        const auto before = Vst3TestHost::splitState(saved);
        const auto after = Vst3TestHost::splitState(restored);
        EXPECT_EQ(after.frameworkXml, before.frameworkXml) << kSettings[k].trackName;
        EXPECT_EQ(after.productXml, before.productXml) << kSettings[k].trackName;
    }
}

/*
 * Loads the built plug-in through the test host and checks what a host sees from outside: the
 * description, accepted bus layouts, MIDI and tail flags, the parameter table with names, IDs and
 * text conversion, the program list, a parameter write surviving a processed block, one registry
 * shared by two instances, and controller state reaching the product. Each test creates its own
 * instance from the fixture's host. The GUI initialiser is declared before the host, so JUCE is
 * set up before the host is built and is torn down after it.
 */
#include "support/Vst3TestHost.h"

#include <gtest/gtest.h>

namespace
{
struct PluginIdentityHostTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    Vst3TestHost host;
};
}

TEST_F(PluginIdentityHostTest, BundleDescribesTheProduct)
{
    const auto desc = host.description();
    EXPECT_EQ(desc.name, "TAVIK Corvane");
    EXPECT_EQ(desc.manufacturerName, "TAVIK Audio");
    EXPECT_EQ(desc.category, "Fx|Tools");
    EXPECT_EQ(desc.version, "1.1.0.6");
    EXPECT_EQ(desc.pluginFormatName, "VST3");
    EXPECT_FALSE(desc.isInstrument);
}

TEST_F(PluginIdentityHostTest, AcceptsMonoAndStereoOnly)
{
    auto plugin = host.createInstance();
    ASSERT_NE(plugin, nullptr);

    using Set = juce::AudioChannelSet;
    // Each case is one input bus and one output bus; only matching mono or matching stereo should
    // pass.
    struct Case { Set in, out; bool accepted; };
    const Case cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
        // checkBusesLayoutSupported only asks and does not apply the layout, so all cases can run
        // against one instance; the streamed description names the failing pair.
        EXPECT_EQ(plugin->checkBusesLayoutSupported(layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
    EXPECT_FALSE(plugin->acceptsMidi());
    EXPECT_FALSE(plugin->producesMidi());
    EXPECT_EQ(plugin->getTailLengthSeconds(), 0.0);
}

TEST_F(PluginIdentityHostTest, HostSeesTheParameterTableAndNamedPrograms)
{
    auto plugin = host.createInstance();
    ASSERT_NE(plugin, nullptr);

    const char* names[] = { "Channel Routing", "Timecode Frame Rate", "Mapped Param Version", "Bypass",
                            "Bypass Left", "Bypass Right", "Delay Slider 1", "Delay Slider 2",
                            "Channel 1 Polarity", "Channel 2 Polarity" };
    const auto& params = plugin->getParameters();
    // The host's own bypass parameter follows the product's ten.
    ASSERT_GE(params.size(), 10);
    // The first ten host parameters must come in this order. Where a parameter is a
    // HostedAudioProcessorParameter, its ID must be its index as text, e.g. "6" for Delay Slider
    // 1; otherwise only the name is checked.
    for (int i = 0; i < 10; ++i)
    {
        EXPECT_EQ(params[i]->getName(100), names[i]) << i;
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*>(params[i]))
            EXPECT_EQ(withId->getParameterID(), juce::String(i));
    }

    // Delay Slider 1 at a normalised 0.5 reads "120000". With 0.25 reading "60000" in the write
    // test, the text is proportional to the value at these two points.
    EXPECT_EQ(params[6]->getText(0.5f, 100), "120000");
    // Bypass Left is a switch: 1.0 shows "On" and 0.0 shows "Off".
    EXPECT_EQ(params[4]->getText(1.0f, 100), "On");
    EXPECT_EQ(params[4]->getText(0.0f, 100), "Off");
    // And the way back, as a host's typed value arrives.
    EXPECT_FLOAT_EQ(params[6]->getValueForText("120000"), 0.5f);
    EXPECT_FLOAT_EQ(params[8]->getValueForText("On"), 1.0f);
    // Bypass reports two steps, so a host treats it as on/off.
    EXPECT_EQ(params[3]->getNumSteps(), 2);

    // There are exactly 46 programs, indices 0 to 45, and each must have a non-empty name.
    ASSERT_EQ(plugin->getNumPrograms(), 46);
    for (int i = 0; i < 46; ++i)
        EXPECT_TRUE(plugin->getProgramName(i).isNotEmpty()) << i;
}

TEST_F(PluginIdentityHostTest, HostWritesReachTheStoreAndComeBack)
{
    auto plugin = host.createInstance();
    ASSERT_NE(plugin, nullptr);
    // Index 6 is Delay Slider 1 in the table above.
    auto* delay = plugin->getParameters()[6];

    // The value is set before prepareToPlay, and one block is processed before reading it back.
    // Afterwards both the normalised value and its text ("60000" for 0.25) must agree.
    delay->setValueNotifyingHost(0.25f);
    juce::AudioBuffer<float> buffer(2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin->prepareToPlay(48000.0, 512);
    plugin->processBlock(buffer, midi);

    EXPECT_FLOAT_EQ(delay->getValue(), 0.25f);
    EXPECT_EQ(delay->getCurrentValueAsText(), "60000");
    plugin->releaseResources();
}

TEST_F(PluginIdentityHostTest, InstancesInOneProcessShareTheRegistry)
{
    auto first = host.createInstance();
    auto second = host.createInstance();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    auto productState = [](juce::AudioPluginInstance& instance) {
        // parseXML returns null when the product part does not parse, which the asserts below
        // catch.
        return juce::parseXML(Vst3TestHost::splitState(Vst3TestHost::pluginOwnState(instance)).productXml);
    };
    const auto a = productState(*first);
    const auto b = productState(*second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    // One registry: the second instance knows it is second, and only the
    // first (the coordinator) carries the group names.
    EXPECT_EQ(a->getStringAttribute("TrackName"), "Audio 1");
    // Track names follow creation order ("Audio 1", then "Audio 2"), which shows the second
    // instance sees the first through the shared registry.
    EXPECT_EQ(b->getStringAttribute("TrackName"), "Audio 2");
    EXPECT_EQ(a->getIntAttribute("StoredGroupNames"), 1);
    EXPECT_EQ(b->getIntAttribute("StoredGroupNames"), 0);
    // Without any chunk written, the coordinator already carries default group names; index 15 is
    // "Group P".
    EXPECT_EQ(a->getStringAttribute("GroupNames15"), "Group P");
    EXPECT_EQ(a->getIntAttribute("GroupReference"), 1);
    EXPECT_EQ(b->getIntAttribute("GroupReference"), 0);
}

TEST_F(PluginIdentityHostTest, ControllerStateReachesTheProduct)
{
    auto plugin = host.createInstance();
    ASSERT_NE(plugin, nullptr);

    // A host restores the component state, then the controller's own state;
    // the controller's bytes go to the product's chunk reader.
    juce::MemoryBlock hostState;
    plugin->getStateInformation(hostState);
    auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int) hostState.getSize());
    ASSERT_NE(xml, nullptr);
    const juce::String chunk = "<StateInfo Version=\"1\" TrackName=\"From the controller\"/>";
    juce::MemoryBlock controllerState(chunk.toRawUTF8(), chunk.getNumBytesAsUTF8());
    // Any existing IEditController child is removed first, so the patched state holds exactly one
    // controller entry, the base64 of the chunk.
    xml->deleteAllChildElementsWithTagName("IEditController");
    xml->createNewChildElement("IEditController")->addTextElement(controllerState.toBase64Encoding());
    juce::MemoryBlock patched;
    // The patched XML is packed back into the same binary form that getXmlFromBinary read.
    juce::AudioProcessor::copyXmlToBinary(*xml, patched);
    plugin->setStateInformation(patched.getData(), (int) patched.getSize());

    const auto product = juce::parseXML(Vst3TestHost::splitState(Vst3TestHost::pluginOwnState(*plugin)).productXml);
    ASSERT_NE(product, nullptr);
    // The TrackName read back from the own state can only come from the controller chunk, because
    // the component state was left unchanged.
    EXPECT_EQ(product->getStringAttribute("TrackName"), "From the controller");
}

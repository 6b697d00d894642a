// Parameter defaults as a host reads them: once the layout is known, a fresh
// instance starts from the user's "Default" preset for its channel count and
// makes those values the defaults, so the host's "reset to default" returns to
// them and not to the values the parameters were registered with.

#include "support/Vst3TestHost.h"

#include <gtest/gtest.h>

namespace
{
// Counts the host's requests to read the parameter info again.
struct ParameterInfoSpy : juce::AudioProcessorListener
{
    int requests = 0;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails& details) override
    {
        requests += details.parameterInfoChanged ? 1 : 0;
    }
    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
};

struct ParameterDefaultsHostTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    Vst3TestHost host;

    static void writeDefaultPreset(const char* channelFolder, const juce::String& parameters)
    {
        const auto folder = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                                .getChildFile("TAVIK Audio/Presets/Corvane_1")
                                .getChildFile(channelFolder);
        ASSERT_TRUE(folder.createDirectory().wasOk());
        ASSERT_TRUE(folder.getChildFile("Default.tvp").replaceWithText(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TAVIKAudioPreset RegistryPath=\"Corvane_1\" "
            "Version=\"1.1.0.6\" FileVersion=\"1\"><Parameters " + parameters + "/><Tags/></TAVIKAudioPreset>"));
    }

    static juce::AudioProcessorParameter* findParameter(juce::AudioPluginInstance& instance, const juce::String& name)
    {
        for (auto* p : instance.getParameters())
            if (p->getName(100) == name)
                return p;
        ADD_FAILURE() << "no parameter " << name;
        return nullptr;
    }

    static juce::AudioProcessor::BusesLayout layoutOf(const juce::AudioChannelSet& channels)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(channels);
        layout.outputBuses.add(channels);
        return layout;
    }
};
}

TEST_F(ParameterDefaultsHostTest, HostReadsTheDefaultsOfTheLayoutsDefaultPreset)
{
    writeDefaultPreset("Mono", "DelayAmountL=\"0.25\" PolarityL=\"1\"");
    writeDefaultPreset("Stereo", "DelayAmountL=\"0.375\" PolarityL=\"0\"");

    auto instance = host.createInstance();
    ASSERT_NE(instance, nullptr);
    auto* delay = findParameter(*instance, "Delay Slider 1");
    auto* polarity = findParameter(*instance, "Channel 1 Polarity");
    ASSERT_TRUE(delay != nullptr && polarity != nullptr);
    ParameterInfoSpy spy;
    instance->addListener(&spy);

    const struct
    {
        const char* name;
        juce::AudioChannelSet channels;
        float delay, polarity;
    } steps[] {
        { "first stereo preparation", juce::AudioChannelSet::stereo(), 0.375f, 0.0f },
        { "changed to mono", juce::AudioChannelSet::mono(), 0.25f, 1.0f },
        { "back to stereo", juce::AudioChannelSet::stereo(), 0.375f, 0.0f },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        instance->releaseResources();
        spy.requests = 0;
        ASSERT_TRUE(instance->setBusesLayout(layoutOf(step.channels)));
        instance->prepareToPlay(48000.0, 512);
        // Without a window the plug-in runs its own message thread, which
        // sends the request; the host handles it on its message loop.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);

        // The host was asked to read the parameter info again, and reads the
        // new defaults there.
        EXPECT_GT(spy.requests, 0);
        EXPECT_FLOAT_EQ(delay->getDefaultValue(), step.delay);
        EXPECT_FLOAT_EQ(polarity->getDefaultValue(), step.polarity);
    }

    instance->removeListener(&spy);
}

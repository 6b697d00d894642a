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
        EXPECT_EQ(plugin->checkBusesLayoutSupported(layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
    EXPECT_FALSE(plugin->acceptsMidi());
    EXPECT_FALSE(plugin->producesMidi());
    EXPECT_EQ(plugin->getTailLengthSeconds(), 0.0);
}

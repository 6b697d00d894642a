#include "support/Vst3TestHost.h"

#include <gtest/gtest.h>

Vst3TestHost::Vst3TestHost()
{
    prepareXlibForTests();
}

Vst3TestHost::~Vst3TestHost() = default;

juce::File Vst3TestHost::bundle()
{
    // CORVANE_VST3_BINARY is .../<Name>.vst3/Contents/x86_64-linux/<Name>.so
    return juce::File(CORVANE_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

juce::PluginDescription Vst3TestHost::description()
{
    juce::OwnedArray<juce::PluginDescription> types;
    m_format.findAllTypesForFile(types, bundle().getFullPathName());
    EXPECT_EQ(types.size(), 1) << "bundle: " << bundle().getFullPathName();
    return types.isEmpty() ? juce::PluginDescription() : *types[0];
}

std::unique_ptr<juce::AudioPluginInstance> Vst3TestHost::createInstance(double sampleRate, int blockSize)
{
    juce::String error;
    auto instance = m_format.createInstanceFromDescription(description(), sampleRate, blockSize, error);
    EXPECT_NE(instance, nullptr) << error;
    return instance;
}

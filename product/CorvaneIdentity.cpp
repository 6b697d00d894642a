#include "framework/processor/TaJuceIdentity.h"
#include "framework/processor/TaJucePersistentStorage.h"

// The product's identity as the framework and the maker's services know it.

juce::String getPluginShortName(int /*numChannels*/)
{
    return "Corvane";
}

juce::String getPluginDisplayName(int /*numChannels*/)
{
    return "Corvane";
}

juce::String getManualFilename()
{
    return "Corvane";
}

juce::String getPluginVersionInfoString()
{
    return "Corvane";
}

juce::String getPluginVersionString()
{
    return JucePlugin_VersionString; // the project's version, set once in CMakeLists.txt
}

const juce::String& TaJucePersistentStorage::getRegistryPath()
{
    // Kept until the module unloads; its first call may come from any thread.
    static const juce::String s_strRegistryPath("Corvane_1");
    return s_strRegistryPath;
}

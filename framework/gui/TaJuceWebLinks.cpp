/*
 * Builds the addresses of the hot-link and feedback pages, plus the host and CPU strings the
 * feedback page takes; each is a pure function of its arguments.
 */
#include "framework/gui/TaJuceWebLinks.h"

namespace TaJuceWebLinks
{
juce::URL buildHotlinkUrl(const juce::String& webAddress, const juce::String& shortName,
                          const juce::String& version, const juce::String& formatWord,
                          const juce::String& hotlinkId)
{
    return juce::URL(webAddress + "/hotlink.php")
        .withParameter("id", shortName)
        .withParameter("version", version)
        .withParameter("hotlink", hotlinkId)
        .withParameter("format", formatWord)
        .withParameter("procdepth", juce::String("32") + "64");
}

juce::String getHotlinkFormatWord(const juce::String& operatingSystemWord, const juce::String& pluginFormatName)
{
    return operatingSystemWord.toUpperCase() + "_" + pluginFormatName;
}

juce::URL buildFeedbackUrl(const juce::String& webAddress, const juce::StringPairArray& values)
{
    return juce::URL(webAddress + "/feedback/").withParameters(values);
}

juce::String getFeedbackHostName(const juce::String& hostName, const juce::String& hostIdReportedByWrapper)
{
    // Only a host name containing the out-of-process service's name is replaced; other names pass
    // unchanged, and an unlisted bundle id inside the service is named Final Cut Pro.
    if (! hostName.contains("AUHostingServiceXPC"))
        return hostName;
    if (hostIdReportedByWrapper == "com.apple.logic.pro")
        return "Logic Pro X";
    if (hostIdReportedByWrapper == "com.apple.mainstage")
        return "Mainstage";
    if (hostIdReportedByWrapper == "com.apple.garageband")
        return "Garage Band";
    return "Final Cut Pro";
}

juce::String describeCpu(const juce::String& cpuName, int numCpus, int cpuSpeedMHz)
{
    // Example: a name, 8 and 3200 give "<name> 8 cores 3200 MHz".
    return cpuName + " " + juce::String(numCpus) + " cores " + juce::String(cpuSpeedMHz) + " MHz";
}
} // namespace TaJuceWebLinks

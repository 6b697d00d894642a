#pragma once

#include <JuceHeader.h>

// Addresses on the maker's web server. Every value enters the query escaped,
// so no value can change which page is asked for or what else the query says.
namespace TaJuceWebLinks
{
// The hot-link script's address for one link id:
// <webAddress>/hotlink.php?id=<shortName>&version=<version>&hotlink=<id>
//   &format=<formatWord>&procdepth=3264
juce::URL buildHotlinkUrl(const juce::String& webAddress, const juce::String& shortName,
                          const juce::String& version, const juce::String& formatWord,
                          const juce::String& hotlinkId);

// The format word of the hot links: the operating system's word in capitals,
// "_" and the plug-in format ("LINUX_VST3").
juce::String getHotlinkFormatWord(const juce::String& operatingSystemWord, const juce::String& pluginFormatName);

// <webAddress>/feedback/ with the given keys and values, in their order.
juce::URL buildFeedbackUrl(const juce::String& webAddress, const juce::StringPairArray& values);

// The feedback page's "host": the host's name, except inside Apple's
// out-of-process Audio Unit service, whose own name says nothing; there the
// host the wrapper reports is named instead.
juce::String getFeedbackHostName(const juce::String& hostName, const juce::String& hostIdReportedByWrapper);

// The feedback page's "cpu": "<name> <cores> cores <MHz> MHz".
juce::String describeCpu(const juce::String& cpuName, int numCpus, int cpuSpeedMHz);
} // namespace TaJuceWebLinks

/*
 * Reads the host application's file name to report the host's name and whether it passes the name
 * test in TaJuceIsProToolsHostName. Also turns dotted version strings into integers that compare
 * in version order.
 */
#include "framework/processor/TaJuceIdentity.h"

namespace
{
juce::String getHostApplicationFileName()
{
    return juce::File::getSpecialLocation(juce::File::hostApplicationPath).getFileName();
}
} // namespace

juce::String getPluginHostName()
{
    return getHostApplicationFileName().upToLastOccurrenceOf(".", false, false);
}

juce::int64 stringToVersionNum(const juce::String& version)
{
    juce::StringArray fields;
    // Quoted text counts as one field. For "2.5", padding adds two zero fields and the loop gives
    // ((2*1000+5)*1000+0)*1000+0 = 2005000000.
    fields.addTokens(version, ".", "\"");
    while (fields.size() < 4)
        fields.add("0");

    juce::int64 nResult = 0;
    for (int i = 0; i < 4; ++i)
        nResult = nResult * 1000 + fields[i].getIntValue();
    return nResult;
}

bool TaJuceIsProToolsHostName(const juce::String& hostFileName)
{
    return hostFileName.containsIgnoreCase("Pro Tools") || hostFileName.containsIgnoreCase("ProTools");
}

bool TaJuceHostIsProTools()
{
    return TaJuceIsProToolsHostName(getHostApplicationFileName());
}

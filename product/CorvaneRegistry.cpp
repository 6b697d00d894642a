/*
 * Builds the single shared registry on first use, filling all 16 group names with their defaults,
 * and maps a group number to its default name.
 */
#include "product/CorvaneRegistry.h"

CorvaneRegistry::CorvaneRegistry()
{
    for (int g = 0; g < kNumGroups; ++g)
        groupTrackingStrArray.add(defaultGroupName(g));
}

CorvaneRegistry& CorvaneRegistry::get()
{
    static CorvaneRegistry registry;
    return registry;
}

juce::String CorvaneRegistry::defaultGroupName(int group)
{
    if (group < 0 || group >= kNumGroups)
        return {};
    return "Group " + juce::String::charToString((juce::juce_wchar) ('A' + group));
}

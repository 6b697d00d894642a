#pragma once

#include <JuceHeader.h>

class CorvaneProcessor;

// What every instance in one host process shares: the registered processors
// (the first is the coordinator), the group a new instance joins, and the 16
// group names. Lock order: instancesLock before groupNameLock.
struct CorvaneRegistry
{
    static constexpr int kNumGroups = 16;

    static CorvaneRegistry& get();

    juce::Array<CorvaneProcessor*> instances;
    juce::CriticalSection instancesLock;            // re-entrant
    std::atomic<int> mostRecentGroupID { 0 };

    juce::StringArray groupTrackingStrArray;
    juce::CriticalSection groupNameLock;

    // "Group A" .. "Group P"; empty past the end.
    static juce::String defaultGroupName(int group);

private:
    CorvaneRegistry();
};

#pragma once

#include <JuceHeader.h>

// Placeholder until the per-user store lands.
struct TaJucePersistentStorage
{
    static bool QueryStoredPluginFloat(const juce::String&, float&) { return false; }
    static bool StorePluginFloat(const juce::String&, float) { return true; }
    static bool QueryStoredPluginInt(const juce::String&, int*) { return false; }
};

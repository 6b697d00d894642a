#pragma once

#include <JuceHeader.h>

#include "support/TemporaryHome.h"

#include <memory>

// A small VST3 host for tests: loads the built bundle through JUCE's hosting
// classes, as many instances as a test wants, all in this one process. HOME
// points at a temporary folder while the host lives; destroy the instances first.
class Vst3TestHost
{
public:
    Vst3TestHost();
    ~Vst3TestHost();

    static juce::File bundle();

    // The bundle's single plug-in type; fails the calling test when absent.
    juce::PluginDescription description();

    std::unique_ptr<juce::AudioPluginInstance> createInstance(double sampleRate = 48000.0,
                                                              int blockSize = 512);

    // The same for another bundle (benchmarks load a yardstick plug-in beside
    // ours); null, with the reason in `error`, when it cannot be loaded.
    std::unique_ptr<juce::AudioPluginInstance> createInstanceOf(const juce::File& otherBundle, double sampleRate,
                                                                int blockSize, juce::String& error);

    // The plug-in's own state bytes, as its getStateInformation wrote them:
    // unwrapped from the host's XML and without the trailer JUCE's VST3
    // wrapper appends.
    static juce::MemoryBlock pluginOwnState(juce::AudioPluginInstance& instance);

    // Hands the plug-in its own state bytes through the host's restore path,
    // wrapped as the host wraps them. False when the host's state cannot be read.
    static bool setPluginOwnState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& ownState);

    // Every byte the host stores for the plug-in's component, JUCE's
    // private-data trailer included, and the way back through the host's
    // restore path (false when the host's state cannot be read).
    static juce::MemoryBlock componentState(juce::AudioPluginInstance& instance);
    static bool setComponentState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& component);

    // The two parts of the plug-in's own state: the framework's XML text (from
    // the "VC2!" block) and the product's chunk text after it.
    struct StateParts
    {
        juce::String frameworkXml;
        juce::String productXml;
    };
    static StateParts splitState(const juce::MemoryBlock& ownState);

private:
    // Instances write logs and per-user values: never into the real home.
    TemporaryHome m_home;
    juce::VST3PluginFormat m_format;
};

#include "support/XlibTestSetup.h"

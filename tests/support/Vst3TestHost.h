#pragma once

#include <JuceHeader.h>

#include <memory>

// A small VST3 host for tests: loads the built bundle through JUCE's hosting
// classes, as many instances as a test wants, all in this one process.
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

private:
    juce::VST3PluginFormat m_format;
};

#include "support/XlibTestSetup.h"

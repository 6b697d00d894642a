#pragma once

#include <JuceHeader.h>

// Names and version of the product and of the host it runs in.
//
// The product defines these five; the framework only declares them, so it
// never depends on a particular product. numChannels is the instance's
// channel count, or -1 for "any".
juce::String getPluginShortName(int numChannels);
juce::String getPluginDisplayName(int numChannels);
juce::String getManualFilename();         // base name of the manual's folder and file
juce::String getPluginVersionInfoString(); // the product's key on the version server
juce::String getPluginVersionString();     // four-part version, "1.1.0.6"

// The host application's file name without its extension ("Pro Tools" for
// "Pro Tools.app"); a name without "." comes back whole.
juce::String getPluginHostName();

// A dotted version as one comparable number: the first four fields (missing
// ones count as 0, later ones are ignored) take three decimal places each,
// ((a * 1000 + b) * 1000 + c) * 1000 + d.
juce::int64 stringToVersionNum(const juce::String& version);

// True when a host application's file name says Pro Tools ("Pro Tools" or
// else "ProTools", ignoring case); its modifier keys differ from other hosts'.
bool TaJuceIsProToolsHostName(const juce::String& hostFileName);

// TaJuceIsProToolsHostName for the application this process runs in.
bool TaJuceHostIsProTools();

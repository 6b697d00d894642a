#pragma once

#include <JuceHeader.h>

#include <memory>

// The optional support log "TaSupportLog.log" that a processor keeps open for
// its lifetime when the per-user value "ExportSupport" asks for it. It is never
// JUCE's current logger; it only marks each session with its header.
class TaJuceSupportLog
{
public:
    // The decision on the stored "ExportSupport" bytes: exactly 4 bytes whose
    // float is above 0.
    static bool isRequested(const void* storedBytes, int numBytes);

    // The user's documents folder, "TAVIK Audio", the product's short name,
    // "TaSupportLog.log".
    static juce::File getLogFile(const juce::String& shortName);

    // Opens the log (trimmed to its last 128 KB, session header "TaSupportLog").
    static std::unique_ptr<juce::FileLogger> open(const juce::String& shortName);
};

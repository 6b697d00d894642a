#pragma once

#include <JuceHeader.h>

// Collects every line written through juce::Logger while it exists (it
// installs itself as the current logger and puts the previous one back).
class CapturingLogger : public juce::Logger
{
public:
    CapturingLogger();
    ~CapturingLogger() override;

    juce::StringArray getLines() const;
    // Lines that contain every one of the given texts.
    int countLinesContaining(const juce::StringArray& texts) const;

private:
    void logMessage(const juce::String& message) override;

    juce::Logger* m_pPrevious = nullptr;
    mutable juce::CriticalSection m_lock;
    juce::StringArray m_arrstrLines;
};

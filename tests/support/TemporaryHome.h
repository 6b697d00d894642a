#pragma once

#include <JuceHeader.h>

// Points HOME at a fresh temporary folder for the lifetime of the object and
// restores the previous value afterwards, so tests that write per-user files
// (logs, settings, presets) never touch the developer's own.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    const juce::File& getFolder() const { return m_folder; }

private:
    juce::File m_folder;
    juce::String m_strPreviousHome;
    bool m_bHadHome = false;

    JUCE_DECLARE_NON_COPYABLE(TemporaryHome)
};

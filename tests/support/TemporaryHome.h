#pragma once

#include <JuceHeader.h>

// Points HOME at a fresh temporary folder for the lifetime of the object and
// restores it afterwards, so tests never read or change the developer's own
// settings, logs or presets. The folder is deleted on destruction.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    const juce::File& getFolder() const { return m_folder; }

private:
    juce::File m_folder;
    std::string m_strPreviousHome;
    bool m_bHadHome = false;

    JUCE_DECLARE_NON_COPYABLE(TemporaryHome)
};

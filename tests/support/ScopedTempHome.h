#pragma once

#include <JuceHeader.h>

// Points HOME at a fresh temporary folder for the scope's lifetime, so tests
// never read or change the developer's own settings, logs or presets.
class ScopedTempHome
{
public:
    ScopedTempHome()
        : m_folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                       .getNonexistentChildFile("corvane-home", "", false))
    {
        m_folder.createDirectory();
        if (const char* old = std::getenv("HOME"))
            m_previous = old;
        setenv("HOME", m_folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTempHome()
    {
        if (m_previous.isNotEmpty())
            setenv("HOME", m_previous.toRawUTF8(), 1);
        else
            unsetenv("HOME");
        m_folder.deleteRecursively();
    }

    const juce::File& folder() const { return m_folder; }

private:
    juce::File m_folder;
    juce::String m_previous;
};

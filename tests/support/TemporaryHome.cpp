#include "support/TemporaryHome.h"

#include <cstdlib>

TemporaryHome::TemporaryHome()
{
    if (const char* home = std::getenv("HOME"))
    {
        m_bHadHome = true;
        m_strPreviousHome = juce::String::fromUTF8(home);
    }

    m_folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getNonexistentChildFile("corvane-home-", "", false);
    m_folder.createDirectory();
    setenv("HOME", m_folder.getFullPathName().toRawUTF8(), 1);
}

TemporaryHome::~TemporaryHome()
{
    if (m_bHadHome)
        setenv("HOME", m_strPreviousHome.toRawUTF8(), 1);
    else
        unsetenv("HOME");

    m_folder.deleteRecursively();
}

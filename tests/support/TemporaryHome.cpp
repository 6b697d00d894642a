/*
 * Swaps HOME for a new, empty folder on construction. On destruction it restores the old value, or
 * removes the variable if there was none, and then deletes the folder with everything in it.
 */
#include "support/TemporaryHome.h"

#include <cstdlib>

TemporaryHome::TemporaryHome()
{
    // A unique name: tests of several binaries run in parallel.
    m_folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("corvane-home-" + juce::Uuid().toString());
    m_folder.createDirectory();

    // A null getenv means HOME was unset, and the flag lets the destructor unset it again instead
    // of setting it to an empty string.
    if (const char* szHome = std::getenv("HOME"))
    {
        m_bHadHome = true;
        m_strPreviousHome = szHome;
    }
    ::setenv("HOME", m_folder.getFullPathName().toRawUTF8(), 1);
}

TemporaryHome::~TemporaryHome()
{
    if (m_bHadHome)
        ::setenv("HOME", m_strPreviousHome.c_str(), 1);
    else
        ::unsetenv("HOME");

    m_folder.deleteRecursively();
}

/*
 * Keeps one file logger for the whole process, counted by its users under a static lock. The first
 * addUser, with a count of zero, creates the logger with its welcome line and installs it as
 * JUCE's current logger. The last removeUser uninstalls it, then deletes it. Every caller of
 * addUser must make exactly one matching removeUser call.
 */
#include "framework/processor/TaJuceAppLog.h"

#include "framework/platform/TaJucePlatform.h"

// Hosts construct and destroy processors on their message thread, but some
// scan in other threads: the count and the logger are kept under one lock.
juce::CriticalSection TaJuceAppLog::s_lock;
int TaJuceAppLog::s_nNumLogUsers = 0;
juce::FileLogger* TaJuceAppLog::s_pFileLogger = nullptr;

void TaJuceAppLog::addUser(const juce::String& shortName, const juce::String& version,
                           juce::AudioProcessor::WrapperType wrapperType)
{
    const juce::ScopedLock sl(s_lock);

    // The post-increment lets only the call that lifts the count from 0 to 1 go on: with two
    // users, a third just raises the count to 3 and returns.
    if (s_nNumLogUsers++ != 0)
        return;

    // A logger that still exists is reused, so the same file is never opened by a second logger.
    if (s_pFileLogger == nullptr)
    {
        const auto hostName = juce::File::getSpecialLocation(juce::File::hostApplicationPath).getFileNameWithoutExtension();
        const auto welcome = buildWelcomeMessage(shortName, version, getPluginFormatName(wrapperType),
                                                 hostName, juce::SystemStats::getComputerName());
        // This class owns the raw pointer, and only removeUser deletes it; the file is trimmed to
        // maxInitialFileSizeBytes as it is opened.
        s_pFileLogger = new juce::FileLogger(getLogFile(), welcome, maxInitialFileSizeBytes);
    }

    juce::Logger::setCurrentLogger(s_pFileLogger);
}

void TaJuceAppLog::removeUser()
{
    const juce::ScopedLock sl(s_lock);

    // Without this guard, an unmatched removal would send the count negative. Release builds
    // return with the count left at 0.
    if (s_nNumLogUsers == 0)
    {
        jassertfalse; // more removals than additions
        return;
    }

    if (--s_nNumLogUsers != 0)
        return;

    // JUCE's logger must stop pointing at the object before it is deleted, or later log calls
    // would reach freed memory.
    juce::Logger::setCurrentLogger(nullptr);
    delete s_pFileLogger;
    s_pFileLogger = nullptr;
}

int TaJuceAppLog::getNumUsers()
{
    const juce::ScopedLock sl(s_lock);
    // A snapshot only: another thread may change the count once the lock is released.
    return s_nNumLogUsers;
}

juce::File TaJuceAppLog::getLogFile()
{
    return TaJucePlatform::getUserLogFolder().getChildFile("TAVIK Audio").getChildFile("TaLog.log");
}

juce::String TaJuceAppLog::getPluginFormatName(juce::AudioProcessor::WrapperType wrapperType)
{
    switch (wrapperType)
    {
        case juce::AudioProcessor::wrapperType_VST:       return "VST";
        case juce::AudioProcessor::wrapperType_VST3:      return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit: return "AU";
        case juce::AudioProcessor::wrapperType_AAX:       return "AAX";
        default:                                          return "UNDEFINED_PLUGIN_TYPE";
    }
}

// The build kind comes from JUCE_DEBUG and the bit width from the pointer size, both fixed at
// compile time, as are the date and time macros.
juce::String TaJuceAppLog::buildWelcomeMessage(const juce::String& shortName, const juce::String& version,
                                               const juce::String& formatName, const juce::String& hostName,
                                               const juce::String& computerName)
{
   #if JUCE_DEBUG
    const char* buildKind = "DEBUG";
   #else
    const char* buildKind = "RELEASE";
   #endif

    juce::String message;
    message << shortName << " v" << version << " " << formatName
            << " " << TaJucePlatform::getOperatingSystemWord()
            << " " << buildKind
            << " " << TaJucePlatform::getArchitectureWord()
            << " " << (sizeof(void*) == 8 ? "64bit" : "32bit")
            << ", host = '" << hostName << "'"
            << ", user = '" << computerName << "'"
            << ", built " << __DATE__ << " @ " << __TIME__;
    return message;
}

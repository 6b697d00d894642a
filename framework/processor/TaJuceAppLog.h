#pragma once

#include <JuceHeader.h>

// The application log "TaLog.log", shared by every processor of the process:
// the first live processor opens it and makes it JUCE's current logger, the
// last one closes it. Opening and closing happen in the processors' constructor
// and destructor on the message thread; nothing here runs on the audio thread,
// and the log only ever receives descriptive lines (names, versions, machine
// words), never settings or user data.
class TaJuceAppLog
{
public:
    // Files are trimmed to their last 128 KB when opened.
    static constexpr juce::int64 maxInitialFileSizeBytes = 131072;

    // Counts a new processor; the first one opens the log with the welcome line
    // built from the product's short name and version and the plug-in format.
    static void addUser(const juce::String& shortName, const juce::String& version,
                        juce::AudioProcessor::WrapperType wrapperType);

    // Uncounts a processor; the last one clears JUCE's logger and closes the file.
    static void removeUser();

    static int getNumUsers();

    // Where the log is written: the user's log folder, "TAVIK Audio", "TaLog.log".
    static juce::File getLogFile();

    // "VST", "VST3", "AU", "AAX", or "UNDEFINED_PLUGIN_TYPE" for any other format.
    static juce::String getPluginFormatName(juce::AudioProcessor::WrapperType wrapperType);

    // The first line of a log session, for example
    // "Corvane v1.1.0.6 VST3 Linux RELEASE x86_64 64bit, host = 'Ardour', user = 'studio', built May 26 2023 @ 12:33:26".
    static juce::String buildWelcomeMessage(const juce::String& shortName, const juce::String& version,
                                            const juce::String& formatName, const juce::String& hostName,
                                            const juce::String& computerName);

private:
    static juce::CriticalSection s_lock;
    static int s_nNumLogUsers;
    static juce::FileLogger* s_pFileLogger;
};

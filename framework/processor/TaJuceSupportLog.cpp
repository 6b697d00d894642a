/*
 * Decides from four stored bytes whether the support log is wanted, builds its path under the
 * user's documents folder, and opens it as a JUCE file logger.
 */
#include "framework/processor/TaJuceSupportLog.h"

#include "framework/platform/TaJucePlatform.h"
#include "framework/processor/TaJuceAppLog.h"

#include <cstring>

bool TaJuceSupportLog::isRequested(const void* storedBytes, int numBytes)
{
    // Any other byte count gives false, and so does a NaN or a negative float at the test below.
    if (storedBytes == nullptr || numBytes != (int) sizeof(float))
        return false;

    float value = 0.0f;
    std::memcpy(&value, storedBytes, sizeof(value)); // the stored bytes need not be aligned
    return value > 0.0f;
}

juce::File TaJuceSupportLog::getLogFile(const juce::String& shortName)
{
    return TaJucePlatform::getUserDocumentsFolder()
        .getChildFile("TAVIK Audio")
        .getChildFile(juce::File::createLegalFileName(shortName))
        .getChildFile("TaSupportLog.log");
}

std::unique_ptr<juce::FileLogger> TaJuceSupportLog::open(const juce::String& shortName)
{
    // The trim size is shared with the app log.
    return std::make_unique<juce::FileLogger>(getLogFile(shortName), "TaSupportLog", TaJuceAppLog::maxInitialFileSizeBytes);
}

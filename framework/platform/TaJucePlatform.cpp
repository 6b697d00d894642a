#include "framework/platform/TaJucePlatform.h"

#include <cstdio>
#include <sys/stat.h>
#include <sys/utsname.h>

namespace TaJucePlatform
{
juce::String getOperatingSystemWord()
{
    return "Linux";
}

juce::String getArchitectureWord()
{
    struct utsname info {};
    if (uname(&info) == 0)
        return juce::String(info.machine);
    return "unknown";
}

juce::String getProcessorDescription()
{
    juce::StringArray lines;
    lines.addLines(juce::File("/proc/cpuinfo").loadFileAsString());
    for (const auto& line : lines)
        if (line.startsWith("model name"))
            return line.fromFirstOccurrenceOf(":", false, false).trim();
    return {};
}

juce::File getUserVendorFolder()
{
    return juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory).getChildFile("TAVIK Audio");
}

juce::File getInstalledDataRoot()
{
    return juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory);
}

juce::File getUserLogFolder()
{
    return juce::FileLogger::getSystemLogFileFolder();
}

juce::File getUserDocumentsFolder()
{
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
}

bool replaceFileAtomically(const juce::File& source, const juce::File& target)
{
    return std::rename(source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

bool isRegularFile(const juce::File& file)
{
    struct stat info {};
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}

juce::StringArray getOpenCommand(const juce::String& urlOrPath)
{
    return { "xdg-open", urlOrPath };
}

bool startProcess(const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    return process.start(arguments, 0);
}

bool openWithDefaultApplication(const juce::String& urlOrPath)
{
    return startProcess(getOpenCommand(urlOrPath));
}
}

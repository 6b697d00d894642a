/*
 * Linux versions of the platform functions. Machine words come from uname and /proc/cpuinfo,
 * folders come from JUCE's special locations, and files are replaced with rename and tested with
 * stat. startProcess turns the argument list into a null-terminated argv, spawns the program
 * through PATH with its standard streams on /dev/null and a reset signal state, then hands the
 * child to TaJuceChildReaper. openWithDefaultApplication feeds getOpenCommand's list into
 * startProcess.
 */
#include "framework/platform/TaJucePlatform.h"

#include "framework/platform/TaJuceChildReaper.h"

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>
#include <vector>

// The POSIX environment of this process, passed on so the child inherits it.
extern char** environ;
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
    // An unreadable file yields no lines and so an empty result; the first "model name" line wins,
    // e.g. "model name : X" gives "X".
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
    // A failed rename, for instance across file systems, returns false and leaves both files as
    // they were.
    return std::rename(source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

bool isRegularFile(const juce::File& file)
{
    struct stat info {};
    // A missing path fails stat and gives false; a link to a regular file gives true.
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
}

juce::StringArray getOpenCommand(const juce::String& urlOrPath)
{
    return { "xdg-open", urlOrPath };
}

bool startProcess(const juce::StringArray& arguments)
{
    if (arguments.isEmpty() || arguments[0].isEmpty())
        return false;

    // strings is filled completely before argv takes pointers into it, so no reallocation moves
    // them, and it outlives the spawn call.
    std::vector<std::string> strings;
    for (const auto& argument : arguments)
        strings.push_back(argument.toStdString());
    std::vector<char*> argv;
    for (auto& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    // The child gets no terminal streams of the host, and the default signal
    // handling whatever the host set up for its own threads.
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Descriptor 0 is opened for reading, 1 and 2 for writing.
    for (int fd : { 0, 1, 2 })
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    sigset_t noSignals, defaultSignals;
    sigemptyset(&noSignals);
    sigemptyset(&defaultSignals);
    sigaddset(&defaultSignals, SIGPIPE);
    sigaddset(&defaultSignals, SIGCHLD);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &defaultSignals);
    // Without these flags the mask and default set above would not be applied.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // glibc reports a program that cannot be executed (missing, not
    // executable) here, before the call returns, and leaves no child behind.
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return false;

    // Collecting the exit status keeps the ended child from lingering as a zombie.
    TaJuceChildReaper::reapWhenEnded(pid);
    return true;
}

bool openWithDefaultApplication(const juce::String& urlOrPath)
{
    return startProcess(getOpenCommand(urlOrPath));
}
}

/*
 * Keeps the process-wide diagnostics switches in step with the settings file: an inotify
 * descriptor watches the file's folder, its events are drained by takeWatchEvents both from a
 * message-loop fd callback and from keepCurrent's polling, and an event naming the file, or a
 * lapsed second, leads readAgain to read both switches into the static atomics again. While the
 * folder is missing, each reread tries the watch again.
 */
#include "framework/gui/TaJuceDiagnosticsSwitches.h"

#include "framework/gui/TaJuceDiagnostics.h"
#include "framework/platform/TaJucePreferencesStore.h"
#include "framework/processor/TaJucePersistentStorage.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace
{
constexpr juce::int64 knRereadMs = 1000;

juce::File getSettingsFile()
{
    return TaJucePreferencesStore(TaJucePersistentStorage::getDomain()).getFile();
}

bool isSwitchOn(const char* key)
{
    int value = 0;
    // A missing key, a failed query and a stored 0 all read as off.
    return TaJucePersistentStorage::QueryStoredPluginInt(key, &value) && value != 0;
}

juce::int64 now()
{
    return TaJuceDiagnosticsInput::get().getCurrentTimeMillis();
}
} // namespace

TaJuceDiagnosticsSwitches::TaJuceDiagnosticsSwitches()
{
    startWatching();
    readNow();
    m_nLastReadMs = now();
}

TaJuceDiagnosticsSwitches::~TaJuceDiagnosticsSwitches()
{
    // The callback is unregistered before the descriptor it watches is closed.
    stopWatching();
    if (m_nWatchFd >= 0)
        ::close(m_nWatchFd);
}

void TaJuceDiagnosticsSwitches::readNow()
{
    readDebugFeaturesNow();
    s_bF9ScalesWindow = isSwitchOn("F9ScalesWindow");
}

bool TaJuceDiagnosticsSwitches::readDebugFeaturesNow()
{
    ++s_nReads;
    s_bDebugFeaturesOn = isSwitchOn("ShowDebugFeatures");
    return s_bDebugFeaturesOn;
}

void TaJuceDiagnosticsSwitches::keepCurrent()
{
    const bool bChanged = takeWatchEvents();
    const juce::int64 nNow = now();
    // With the last read at 5000 ms, 5999 is not due and 6000 is; a clock that went back below
    // 5000 also counts as due.
    const bool bDue = nNow - m_nLastReadMs >= knRereadMs || nNow < m_nLastReadMs;
    if (bChanged || bDue)
        readAgain();
}

void TaJuceDiagnosticsSwitches::readAgain()
{
    // A folder made after the watch was tried (the first write) is watched from now on.
    if (m_nWatch < 0)
        startWatching();
    readNow();
    m_nLastReadMs = now();
}

void TaJuceDiagnosticsSwitches::startWatching()
{
    // The descriptor is non-blocking, so draining events never waits when none are pending.
    if (m_nWatchFd < 0)
        m_nWatchFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_nWatchFd < 0 || m_nWatch >= 0)
        return;

    // The folder, not the file: the store replaces the file by renaming.
    const auto folder = getSettingsFile().getParentDirectory();
    m_nWatch = ::inotify_add_watch(m_nWatchFd, folder.getFullPathName().toRawUTF8(),
                                   IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE);
    // A failed watch (folder not there yet) leaves m_nWatch at -1 for readAgain to retry; the
    // callback is registered only once.
    if (m_nWatch < 0 || m_bRegistered)
        return;

    // A change is taken up as soon as the message loop sees it, not at the next tick.
    juce::LinuxEventLoop::registerFdCallback(m_nWatchFd, [this](int) {
        if (takeWatchEvents())
            readAgain();
    });
    m_bRegistered = true;
}

void TaJuceDiagnosticsSwitches::stopWatching()
{
    if (m_bRegistered)
        juce::LinuxEventLoop::unregisterFdCallback(m_nWatchFd);
    m_bRegistered = false;
    if (m_nWatch >= 0)
        ::inotify_rm_watch(m_nWatchFd, m_nWatch);
    m_nWatch = -1;
}

bool TaJuceDiagnosticsSwitches::takeWatchEvents()
{
    if (m_nWatchFd < 0)
        return false;
    const auto fileName = getSettingsFile().getFileName();
    bool bChanged = false;
    alignas(inotify_event) char buffer[4096];
    for (;;)
    {
        // Reads until the non-blocking read finds nothing more, so one call takes every pending
        // event.
        const ssize_t n = ::read(m_nWatchFd, buffer, sizeof(buffer));
        if (n <= 0)
            break;
        for (ssize_t offset = 0; offset < n;)
        {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            if ((event->mask & IN_IGNORED) != 0)
            {
                // The folder went: watch again once it is back.
                m_nWatch = -1;
                bChanged = true;
            }
            else if (event->len > 0 && fileName == juce::String::fromUTF8(event->name))
            {
                bChanged = true;
            }
            // Events vary in length: each is the fixed header plus len bytes of name.
            offset += (ssize_t) sizeof(inotify_event) + (ssize_t) event->len;
        }
    }
    return bChanged;
}

#include "framework/platform/TaJuceChildReaper.h"

#include <algorithm>
#include <cerrno>
#include <sys/wait.h>

namespace
{
// A browser opener usually ends within a second; polling keeps the thread
// interruptible when the plug-in is unloaded while a child still runs.
constexpr int knPollMs = 50;
} // namespace

TaJuceChildReaper::TaJuceChildReaper() : juce::Thread("Child reaper") {}

TaJuceChildReaper::~TaJuceChildReaper()
{
    // Children still running at unload are left to the host (or init) to reap.
    stopThread(2000);
}

TaJuceChildReaper& TaJuceChildReaper::get()
{
    static TaJuceChildReaper reaper;
    return reaper;
}

void TaJuceChildReaper::reapWhenEnded(pid_t pid)
{
    if (pid > 0)
        get().add(pid);
}

int TaJuceChildReaper::getNumPending()
{
    auto& reaper = get();
    const juce::ScopedLock sl(reaper.m_lock);
    return (int) reaper.m_arrPids.size();
}

void TaJuceChildReaper::add(pid_t pid)
{
    const juce::ScopedLock sl(m_lock);
    m_arrPids.push_back(pid);
    if (! isThreadRunning())
        startThread();
    notify();
}

bool TaJuceChildReaper::reapEnded()
{
    const juce::ScopedLock sl(m_lock);
    m_arrPids.erase(std::remove_if(m_arrPids.begin(), m_arrPids.end(),
                                   [](pid_t pid) {
                                       int status = 0;
                                       const pid_t r = ::waitpid(pid, &status, WNOHANG);
                                       // Ended, or no longer ours to wait for (someone else reaped it).
                                       return r == pid || (r < 0 && errno != EINTR);
                                   }),
                    m_arrPids.end());
    return ! m_arrPids.empty();
}

void TaJuceChildReaper::run()
{
    while (! threadShouldExit())
        wait(reapEnded() ? knPollMs : -1);
}

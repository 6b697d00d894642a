#pragma once

#include <JuceHeader.h>

#include <sys/types.h>
#include <vector>

// Collects the exit status of programs the plug-in started and does not wait
// for (a browser opener), so none of them is left behind as a zombie in the
// host's process. One background thread for the process polls the children
// it was given and sleeps while there are none; the message thread never
// waits for a child.
class TaJuceChildReaper : private juce::Thread
{
public:
    // Any thread: the child will be reaped once it has ended.
    static void reapWhenEnded(pid_t pid);

    // Children handed over and not yet ended (tests).
    static int getNumPending();

    ~TaJuceChildReaper() override;

private:
    TaJuceChildReaper();
    static TaJuceChildReaper& get();

    void add(pid_t pid);
    void run() override;
    // Reaps every ended child of the list; true when some are still running.
    bool reapEnded();

    juce::CriticalSection m_lock;
    std::vector<pid_t> m_arrPids;
};

#pragma once

// Not JuceHeader.h: tests that include Xlib through JUCE use this too.
#include <juce_core/juce_core.h>

#include <map>

// The time this process's threads have run, by thread id, from the
// scheduler's own count in nanoseconds: an idle thread's share of a core over
// a few seconds is far below the clock tick that /proc/.../stat counts in.
namespace ThreadCpu
{
struct Thread
{
    juce::String name; // as the kernel keeps it: at most 15 characters
    juce::int64 cpuNs = 0;
};

inline std::map<int, Thread> all()
{
    std::map<int, Thread> threads;
    for (const auto& task : juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false))
    {
        Thread thread;
        thread.name = task.getChildFile("comm").loadFileAsString().trim();
        thread.cpuNs = task.getChildFile("schedstat").loadFileAsString().upToFirstOccurrenceOf(" ", false, false).getLargeIntValue();
        threads[task.getFileName().getIntValue()] = thread;
    }
    return threads;
}

// Summed over the live threads of that name, and how many there are.
inline std::pair<juce::int64, int> named(const juce::String& name)
{
    juce::int64 ns = 0;
    int count = 0;
    for (const auto& [id, thread] : all())
    {
        if (thread.name != name)
            continue;
        ns += thread.cpuNs;
        ++count;
    }
    return { ns, count };
}
} // namespace ThreadCpu

/*
 * Runs queued deletions on one lazily started thread in queue order. post appends under m_lock and
 * signals the thread; runQueued takes one entry at a time under the lock but runs it outside, so a
 * deletion may post more.
 */
#include "framework/gui/TaJuceBackgroundDeleter.h"

TaJuceBackgroundDeleter::TaJuceBackgroundDeleter() : juce::Thread("Background deleter") {}

TaJuceBackgroundDeleter::~TaJuceBackgroundDeleter()
{
    stopThread(-1);
    // Whatever came after the thread stopped.
    runQueued();
}

TaJuceBackgroundDeleter& TaJuceBackgroundDeleter::get()
{
    static TaJuceBackgroundDeleter deleter;
    return deleter;
}

void TaJuceBackgroundDeleter::post(std::function<void()> deleter)
{
    const juce::ScopedLock sl(m_lock);
    m_queue.push_back(std::move(deleter));
    if (! isThreadRunning())
        startThread();
    notify();
}

void TaJuceBackgroundDeleter::runQueued()
{
    for (;;)
    {
        std::function<void()> next;
        {
            const juce::ScopedLock sl(m_lock);
            if (m_queue.empty())
                return;
            next = std::move(m_queue.front());
            m_queue.pop_front();
        }
        next();
    }
}

void TaJuceBackgroundDeleter::run()
{
    for (;;)
    {
        runQueued();
        if (threadShouldExit())
            return; // the destructor deletes what comes later
        // Waits until post's notify; a notify given before the wait is kept, so a late entry still
        // wakes the thread.
        wait(-1);
    }
}

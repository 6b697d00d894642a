#pragma once

#include <JuceHeader.h>

#include <deque>
#include <functional>
#include <memory>

// Deletes objects on a background thread of its own, in the order they come:
// for objects whose destruction may wait (joining threads that are blocked
// in the network), so the message thread hands them over and goes on. The
// objects must be safe to delete on another thread. What is still queued when
// the process (or the plug-in module) ends is deleted then, before the
// thread stops.
class TaJuceBackgroundDeleter : private juce::Thread
{
public:
    template <typename T>
    static void deleteLater(std::unique_ptr<T> object)
    {
        if (object != nullptr)
            get().post([p = object.release()] { delete p; });
    }

    ~TaJuceBackgroundDeleter() override;

private:
    TaJuceBackgroundDeleter();
    static TaJuceBackgroundDeleter& get();

    void post(std::function<void()> deleter);
    void run() override;
    void runQueued();

    juce::CriticalSection m_lock;
    std::deque<std::function<void()>> m_queue;
};

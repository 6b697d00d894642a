#pragma once

#include <JuceHeader.h>

// Computes MD5 checksums in the background (the diagnostics overlay shows the
// checksum of the plug-in's own binary). Work items are queued; a thread takes
// them in order and ends when the queue is empty; queuing more starts it again.
// The result is ready when the queue is empty: md5 is then final (all zero
// when nothing could be read).
class TaJuceAsyncMD5 : private juce::Thread
{
public:
    // One piece of work for the thread.
    class ItemToProcess
    {
    public:
        virtual ~ItemToProcess() = default;
        virtual void process(juce::MD5& result) = 0;
    };

    // Nothing queued; use queueInputStream.
    TaJuceAsyncMD5();

    // Queues the whole file; a file that cannot be opened queues nothing.
    explicit TaJuceAsyncMD5(const juce::File& file);

    // Stops the thread (waiting up to 10 s) and drops what is still queued.
    ~TaJuceAsyncMD5() override;

    // Queues the checksum of numBytes of the stream (-1 = all of it); the item
    // deletes the stream when owned. Starts the thread, or wakes it.
    void queueInputStream(juce::InputStream* stream, juce::int64 numBytes, bool owned);

    // True when no work is waiting or running: md5 can be read.
    bool isQueueEmpty() const;

    // The latest result; all zero until a checksum has been computed.
    juce::MD5 md5;

private:
    void run() override;

    juce::CriticalSection m_queueLock;
    juce::OwnedArray<ItemToProcess> m_arrQueue;
    // True from the moment work is queued for a worker until that worker has
    // found the queue empty, both under m_queueLock, so an item queued while a
    // worker is finishing starts a new one instead of being left behind.
    bool m_bWorkerActive = false;

    JUCE_DECLARE_NON_COPYABLE(TaJuceAsyncMD5)
};

/*
 * Drains a queue of checksum items on one worker thread, oldest first, with each item writing its
 * result into the shared md5. The m_bWorkerActive flag, read and set under m_queueLock, decides
 * whether queuing starts a new worker or the running one picks the item up. An item stays in the
 * queue while it is processed, so isQueueEmpty reports false until the result is written.
 */
#include "framework/processor/TaJuceAsyncMD5.h"

TaJuceAsyncMD5::TaJuceAsyncMD5()
    : juce::Thread("TaJuceAsyncMD5")
{
}

TaJuceAsyncMD5::TaJuceAsyncMD5(const juce::File& file)
    : TaJuceAsyncMD5()
{
    // A folder opens as a stream on Linux but has no bytes to check.
    if (! file.existsAsFile())
        return;

    if (auto stream = file.createInputStream())
        queueInputStream(stream.release(), -1, true);
}

TaJuceAsyncMD5::~TaJuceAsyncMD5()
{
    stopThread(10000);

    // Clearing the OwnedArray deletes any items not yet processed, along with the streams they
    // own.
    const juce::ScopedLock sl(m_queueLock);
    m_arrQueue.clear();
}

void TaJuceAsyncMD5::queueInputStream(juce::InputStream* stream, juce::int64 numBytes, bool owned)
{
    if (stream == nullptr)
        return;

    class ProcessInputStream : public ItemToProcess
    {
    public:
        ProcessInputStream(juce::InputStream* s, juce::int64 n, bool o) : m_pStream(s), m_nNumBytes(n), m_bOwned(o) {}

        ~ProcessInputStream() override
        {
            if (m_bOwned)
                delete m_pStream;
        }

        void process(juce::MD5& result) override
        {
            result = juce::MD5(*m_pStream, m_nNumBytes);
        }

    private:
        juce::InputStream* m_pStream;
        juce::int64 m_nNumBytes;
        bool m_bOwned;
    };

    bool bStartWorker = false;
    {
        const juce::ScopedLock sl(m_queueLock);
        m_arrQueue.add(new ProcessInputStream(stream, numBytes, owned));
        // Only the caller that changes the flag from false to true starts a worker.
        bStartWorker = ! m_bWorkerActive;
        m_bWorkerActive = true;
    }

    if (! bStartWorker)
    {
        notify();
        return;
    }

    // A worker that has just found the queue empty may still be on its way out.
    waitForThreadToExit(-1);

    // If the start fails, the flag is reset so the next queued item tries again; the item itself
    // stays queued.
    if (! startThread())
    {
        const juce::ScopedLock sl(m_queueLock);
        m_bWorkerActive = false;
    }
}

bool TaJuceAsyncMD5::isQueueEmpty() const
{
    const juce::ScopedLock sl(m_queueLock);
    return m_arrQueue.isEmpty();
}

void TaJuceAsyncMD5::run()
{
    while (! threadShouldExit())
    {
        ItemToProcess* item = nullptr;
        {
            const juce::ScopedLock sl(m_queueLock);
            if (m_arrQueue.isEmpty())
            {
                m_bWorkerActive = false;
                return;
            }
            // The item is read but not removed, which keeps isQueueEmpty false while it runs. Each
            // item overwrites md5, so md5 holds the last item's result.
            item = m_arrQueue.getFirst();
        }

        // The work runs without the lock so that queuing never waits for it.
        item->process(md5);

        const juce::ScopedLock sl(m_queueLock);
        // The OwnedArray deletes the item on removal, and with it any stream the item owns.
        m_arrQueue.removeObject(item);
    }

    // Reached when the thread is asked to exit; clearing the flag lets a later queue call start a
    // fresh worker.
    const juce::ScopedLock sl(m_queueLock);
    m_bWorkerActive = false;
}

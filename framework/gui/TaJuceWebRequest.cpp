/*
 * Runs one HTTP GET on two threads. A fetcher blocks in the network calls. A supervisor starts it
 * and waits on the shared wake event until it finishes or the deadline passes, then publishes its
 * reply or a time-out. publish stores the reply under the lock, signals waiters and posts the
 * callback to the message thread, where it runs only while the alive flag holds. stopSoon clears
 * that flag and asks the supervisor to abort the fetcher.
 */
#include "framework/gui/TaJuceWebRequest.h"

#include "framework/gui/TaJuceBackgroundDeleter.h"

// Runs the request itself. JUCE's web stream blocks inside the network
// library and applies its own time-outs only in whole seconds, so the deadline
// is kept by the supervisor, which cancels the stream from outside.
class TaJuceWebRequest::Fetcher : public juce::Thread
{
public:
    Fetcher(const juce::URL& url, int timeoutMs, juce::WaitableEvent& evFinished)
        : juce::Thread("Web request"), m_url(url), m_nTimeoutMs(timeoutMs), m_evFinished(evFinished)
    {
    }

    ~Fetcher() override { waitForThreadToExit(-1); }

    void run() override
    {
        Reply reply = fetch();
        {
            const juce::ScopedLock sl(m_lock);
            // The reply is stored before m_bFinished is set, so a supervisor that sees the flag
            // reads the whole reply.
            m_reply = reply;
        }
        m_bFinished = true;
        // This is the owner's wake event, so the supervisor's wait ends as soon as the fetch does.
        m_evFinished.signal();
    }

    // Any thread: makes a blocked connect or read return soon.
    void abort()
    {
        signalThreadShouldExit();
        const juce::ScopedLock sl(m_lock);
        // The flag covers an abort that comes before the stream exists; fetch checks it before
        // registering the stream.
        m_bAborted = true;
        if (m_pStream != nullptr)
            m_pStream->cancel();
    }

    bool isFinished() const { return m_bFinished; }

    Reply getReply() const
    {
        const juce::ScopedLock sl(m_lock);
        return m_reply;
    }

private:
    Reply fetch()
    {
        Reply reply;
        juce::WebInputStream stream(m_url, false);
        stream.withConnectionTimeout(m_nTimeoutMs);
        {
            const juce::ScopedLock sl(m_lock);
            // Checked under the lock abort takes, so an abort either finds the stream to cancel or
            // is seen here.
            if (m_bAborted)
            {
                reply.eFailure = EFailure::TimedOut;
                return reply;
            }
            m_pStream = &stream;
        }

        const bool bConnected = stream.connect(nullptr);
        reply.nHttpStatus = bConnected ? stream.getStatusCode() : 0;
        // A failed connect and a non-positive status both count as no connection, with status 0.
        if (! bConnected || reply.nHttpStatus <= 0)
        {
            reply.nHttpStatus = 0;
            reply.eFailure = EFailure::NoConnection;
        }
        else if (reply.nHttpStatus < 200 || reply.nHttpStatus > 299)
        {
            reply.eFailure = EFailure::HttpStatus;
        }
        else
        {
            juce::MemoryOutputStream body;
            char buffer[4096];
            bool bTooLong = false;
            while (! threadShouldExit())
            {
                const int nRead = stream.read(buffer, (int) sizeof(buffer));
                if (nRead <= 0)
                    break;
                body.write(buffer, (size_t) nRead);
                // The cap is checked after each chunk, so the body can pass knMaxReplyBytes by at
                // most 4096 bytes before the reply is rejected.
                if (body.getDataSize() > (size_t) knMaxReplyBytes)
                {
                    bTooLong = true;
                    break;
                }
            }

            // An abort during reading, a stream error or an oversized body yields no text at all,
            // never a partial one.
            if (bTooLong || stream.isError() || threadShouldExit())
                reply.eFailure = EFailure::UnreadableReply;
            else
                reply.strText = body.toString();
        }

        const juce::ScopedLock sl(m_lock);
        // Cleared before the local stream is destroyed, so a later abort finds no stream to
        // cancel.
        m_pStream = nullptr;
        return reply;
    }

    const juce::URL m_url;
    const int m_nTimeoutMs;
    juce::WaitableEvent& m_evFinished;

    juce::CriticalSection m_lock; // guards the stream pointer, the abort flag and the reply
    juce::WebInputStream* m_pStream = nullptr;
    bool m_bAborted = false;
    Reply m_reply;
    std::atomic<bool> m_bFinished { false };
};

// Starts the fetcher, waits for it until the deadline and publishes what it
// got, or a time-out; then makes sure the fetcher ends.
class TaJuceWebRequest::Supervisor : public juce::Thread
{
public:
    explicit Supervisor(TaJuceWebRequest& owner) : juce::Thread("Web request deadline"), m_owner(owner) {}

    ~Supervisor() override { waitForThreadToExit(-1); }

    void run() override
    {
        Fetcher& fetcher = *m_owner.m_pFetcher;
        // The deadline counts from the supervisor's start, so it covers connecting and reading
        // together.
        const double dDeadline = juce::Time::getMillisecondCounterHiRes() + m_owner.m_nTimeoutMs;
        fetcher.startThread();

        while (! fetcher.isFinished() && ! threadShouldExit())
        {
            const double dRemaining = dDeadline - juce::Time::getMillisecondCounterHiRes();
            if (dRemaining <= 0.0)
                break;
            // Rounded up and at least 1 ms, so a remaining 0.4 ms waits 1 ms rather than returning
            // at once and looping.
            m_owner.m_evWake.wait(juce::jmax(1, (int) std::ceil(dRemaining)));
        }

        if (threadShouldExit())
        {
            fetcher.abort();
            return; // abandoned: the owner joins the fetcher
        }

        if (fetcher.isFinished())
        {
            m_owner.publish(fetcher.getReply());
        }
        else
        {
            Reply timedOut;
            timedOut.eFailure = EFailure::TimedOut;
            // The time-out is published before the fetcher is aborted and joined, so waiters are
            // not held by a stuck connection.
            m_owner.publish(timedOut);
            fetcher.abort();
        }
        fetcher.waitForThreadToExit(-1);
    }

private:
    TaJuceWebRequest& m_owner;
};

juce::String TaJuceWebRequest::Reply::describeFailure(int timeoutMs) const
{
    switch (eFailure)
    {
        case EFailure::None:            return {};
        case EFailure::NoConnection:    return "could not connect";
        case EFailure::HttpStatus:      return "HTTP status " + juce::String(nHttpStatus);
        case EFailure::TimedOut:        return "no reply within " + juce::String(timeoutMs) + " ms";
        case EFailure::UnreadableReply: return "the reply was cut short or longer than "
                                               + juce::String(knMaxReplyBytes) + " bytes";
    }
    return {};
}

TaJuceWebRequest::TaJuceWebRequest(const juce::URL& url, int timeoutMs)
    : m_url(url), m_nTimeoutMs(juce::jmax(1, timeoutMs))
{
    ++s_nAlive;
}

TaJuceWebRequest::~TaJuceWebRequest()
{
    stopSoon();
    if (m_pFetcher != nullptr)
        m_pFetcher->abort();
    // The supervisor goes first: its thread works through the fetcher, and its destructor joins
    // that thread.
    m_pSupervisor.reset();
    m_pFetcher.reset();
    --s_nAlive;
}

void TaJuceWebRequest::stopSoon()
{
    // Clearing the flag drops callbacks that publish has posted but that have not yet run.
    m_pbAlive->store(false);
    if (m_pSupervisor != nullptr)
    {
        // The supervisor cancels the connection on its own thread.
        m_pSupervisor->signalThreadShouldExit();
        m_evWake.signal();
    }
}

void TaJuceWebRequest::abandon(std::unique_ptr<TaJuceWebRequest> request)
{
    if (request == nullptr)
        return;
    request->stopSoon();
    TaJuceBackgroundDeleter::deleteLater(std::move(request));
}

void TaJuceWebRequest::start(ReplyCallback onReply)
{
    jassert(m_pSupervisor == nullptr); // one request per object
    if (m_pSupervisor != nullptr)
        return;

    m_fnOnReply = std::move(onReply);
    m_pSupervisor = std::make_unique<Supervisor>(*this);
    m_pFetcher = std::make_unique<Fetcher>(m_url, m_nTimeoutMs, m_evWake);
    m_pSupervisor->startThread();
}

std::optional<TaJuceWebRequest::Reply> TaJuceWebRequest::getReply() const
{
    const juce::ScopedLock sl(m_lock);
    return m_optReply;
}

bool TaJuceWebRequest::waitForReply(int timeoutMs) const
{
    jassert(! juce::MessageManager::getInstanceWithoutCreating()
            || ! juce::MessageManager::getInstanceWithoutCreating()->isThisTheMessageThread());
    // Returns false when timeoutMs passes without a reply; a negative value waits without limit.
    return m_evReplied.wait(timeoutMs);
}

void TaJuceWebRequest::publish(const Reply& reply)
{
    if (reply.eFailure != EFailure::None)
        juce::Logger::writeToLog("Web request " + m_url.toString(false).quoted() + ": "
                                 + reply.describeFailure(m_nTimeoutMs));
    {
        const juce::ScopedLock sl(m_lock);
        m_optReply = reply;
    }
    m_evReplied.signal();

    if (m_fnOnReply)
        juce::MessageManager::callAsync([pbAlive = m_pbAlive, fnOnReply = m_fnOnReply, reply] {
            if (pbAlive->load())
                fnOnReply(reply);
        });
}

#pragma once

#include <JuceHeader.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// One GET request to the maker's web server, run on threads of its own so the
// message thread never waits for the network. A deadline bounds the whole
// request (connecting, the status line and the body); a reply counts only with
// an HTTP status of 2xx and a body of at most knMaxReplyBytes. The reply can be
// polled, awaited off the message thread, or handed to a callback on the
// message thread.
class TaJuceWebRequest
{
public:
    enum class EFailure
    {
        None,
        NoConnection,    // no server at the address, or the connection broke off
        HttpStatus,      // the server answered with a status other than 2xx
        TimedOut,        // no complete reply before the deadline
        UnreadableReply  // the body was cut short or too long
    };

    struct Reply
    {
        EFailure eFailure = EFailure::None;
        int nHttpStatus = 0; // 0 when no status line arrived
        juce::String strText;  // the body; empty unless eFailure is None

        // For log lines: "HTTP status 404", "no reply within 300 ms", ...
        juce::String describeFailure(int timeoutMs) const;
    };

    using ReplyCallback = std::function<void(const Reply&)>;

    static constexpr int knDefaultTimeoutMs = 5000;
    static constexpr int knMaxReplyBytes = 65536;

    TaJuceWebRequest(const juce::URL& url, int timeoutMs = knDefaultTimeoutMs);

    // Abandons a request still running: the connection is cancelled, no
    // callback follows, and the threads are joined (normally at once; at worst
    // after the network library's next poll, under a second). The message
    // thread abandons with abandon() instead.
    ~TaJuceWebRequest();

    // Abandons a request without waiting: no callback follows from the
    // moment of the call, and the request ends and is deleted on a
    // background thread. Call on the message thread (or where callbacks run).
    static void abandon(std::unique_ptr<TaJuceWebRequest> request);

    // Requests that exist in the process, abandoned ones not yet deleted included.
    static int getNumAlive() { return s_nAlive.load(); }

    // Sends the request; call once. onReply, when given, runs on the message
    // thread once the reply or failure is known, unless this object is gone.
    void start(ReplyCallback onReply = {});

    // The reply once the request has ended, nothing before.
    std::optional<Reply> getReply() const;

    // Waits up to timeoutMs for the end of the request. Not for the message
    // thread, which must never wait for the network.
    bool waitForReply(int timeoutMs) const;

    int getTimeoutMs() const { return m_nTimeoutMs; }
    const juce::URL& getUrl() const { return m_url; }

private:
    class Fetcher;
    class Supervisor;

    void publish(const Reply& reply);
    // Stops callbacks and wakes the threads to end; never waits.
    void stopSoon();

    static inline std::atomic<int> s_nAlive { 0 };

    const juce::URL m_url;
    const int m_nTimeoutMs;
    ReplyCallback m_fnOnReply;

    mutable juce::CriticalSection m_lock;
    std::optional<Reply> m_optReply;
    juce::WaitableEvent m_evReplied { true };
    // Wakes the supervisor: the fetcher has finished, or this object goes.
    juce::WaitableEvent m_evWake;
    // Cleared when this object goes; read on the message thread before a callback.
    std::shared_ptr<std::atomic<bool>> m_pbAlive = std::make_shared<std::atomic<bool>>(true);

    std::unique_ptr<Fetcher> m_pFetcher;
    std::unique_ptr<Supervisor> m_pSupervisor;

    JUCE_DECLARE_NON_COPYABLE(TaJuceWebRequest)
};

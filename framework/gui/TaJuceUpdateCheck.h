#pragma once

#include "framework/gui/TaJuceWebRequest.h"

// Asks the maker's server for the current version of this product and compares
// it with the installed one. The server's reply is a comma-separated list in
// which the token "VERSION_<product>" is followed by that product's latest
// version. The request runs on its own threads (TaJuceWebRequest) with a
// deadline; a reply that cannot be read that way is a server error, never a
// guess.
class TaJuceUpdateCheck
{
public:
    enum class EOutcome
    {
        NewerVersion,      // the server offers a later version
        CurrentVersion,    // the installed version is the latest
        PreReleaseVersion, // the installed version is later than the server's
        ServerError        // no usable answer; see eFailure
    };

    // Why a check ended in a server error.
    enum class EFailure
    {
        None,
        NoConnection,
        HttpStatus,
        TimedOut,
        UnreadableReply,
        NoEntryForProduct, // the reply lacks "VERSION_<product>" followed by a version
    };

    struct Result
    {
        EOutcome eOutcome = EOutcome::ServerError;
        EFailure eFailure = EFailure::None;
        int nHttpStatus = 0;
        juce::String strLatestVersion; // the server's version, when it had one
    };

    using ResultCallback = std::function<void(const Result&)>;

    // The outcome of a reply text. productKey is getPluginVersionInfoString().
    // The key token must match exactly (a quoted key does not); the first one
    // counts; the token after it must be a dotted version of digits (blanks
    // around it are allowed), otherwise the reply has no usable entry.
    static Result evaluateReply(const juce::String& reply, const juce::String& productKey,
                                const juce::String& installedVersion);

    TaJuceUpdateCheck(const juce::URL& versionsUrl, const juce::String& productKey,
                      const juce::String& installedVersion, int timeoutMs = TaJuceWebRequest::knDefaultTimeoutMs);

    // Abandons a check still running without waiting for it: its callback
    // never comes, and its request ends on a thread of its own.
    ~TaJuceUpdateCheck();

    // Sends the request; call once. onResult, when given, runs on the message
    // thread with the result, unless this object is gone by then.
    void start(ResultCallback onResult = {});

    // The result once the check has ended, nothing while it runs.
    std::optional<Result> getResult() const;

    // Waits up to timeoutMs for the result; not for the message thread.
    bool waitForResult(int timeoutMs) const { return m_pRequest->waitForReply(timeoutMs); }

private:
    // The result of the request's reply, worked out (and logged) once.
    Result getResultFor(const TaJuceWebRequest::Reply& reply) const;
    Result evaluate(const TaJuceWebRequest::Reply& reply) const;

    const juce::String m_strProductKey;
    const juce::String m_strInstalledVersion;
    mutable juce::CriticalSection m_lock;
    mutable std::optional<Result> m_optResult;
    // Abandoned by the destructor, so no callback comes once this object is gone.
    std::unique_ptr<TaJuceWebRequest> m_pRequest;

    JUCE_DECLARE_NON_COPYABLE(TaJuceUpdateCheck)
};

/*
 * Turns a web request's reply into an update-check result. The reply text is searched for the
 * product's key, and the version after it is checked and compared with the installed one.
 * Transport failures map onto the check's own failure codes. The result is worked out once under a
 * lock and cached, so the message-thread callback and later getResult calls see one value and log
 * at most once.
 */
#include "framework/gui/TaJuceUpdateCheck.h"

#include "framework/processor/TaJuceIdentity.h"

namespace
{
bool isDottedVersion(const juce::String& text)
{
    // Only digits with single dots between them pass: "1.2.10" does, while "", ".1", "1." and
    // "1..2" do not.
    if (text.isEmpty() || text.startsWithChar('.') || text.endsWithChar('.') || text.contains(".."))
        return false;
    return text.containsOnly("0123456789.");
}
} // namespace

TaJuceUpdateCheck::Result TaJuceUpdateCheck::evaluateReply(const juce::String& reply, const juce::String& productKey,
                                                           const juce::String& installedVersion)
{
    juce::StringArray tokens;
    // Commas inside double quotes do not split a token, and the quotes stay in it, so a quoted key
    // is a different token.
    tokens.addTokens(reply, ",", "\"");

    Result result;
    const int nKey = tokens.indexOf("VERSION_" + productKey, false);
    // A key that is the last token reads an empty string, which fails the version test;
    // "VERSION_X, 1.4" gives " 1.4", trimmed to "1.4".
    const juce::String strLatest = nKey >= 0 ? tokens[nKey + 1].trim() : juce::String();
    if (! isDottedVersion(strLatest))
    {
        result.eFailure = EFailure::NoEntryForProduct;
        return result;
    }

    result.strLatestVersion = strLatest;
    const juce::int64 nLatest = stringToVersionNum(strLatest);
    const juce::int64 nInstalled = stringToVersionNum(installedVersion);
    // Only the numbers from stringToVersionNum are compared, so the outcome rests on that
    // conversion alone.
    if (nLatest > nInstalled)
        result.eOutcome = EOutcome::NewerVersion;
    else if (nLatest == nInstalled)
        result.eOutcome = EOutcome::CurrentVersion;
    else
        result.eOutcome = EOutcome::PreReleaseVersion;
    return result;
}

TaJuceUpdateCheck::TaJuceUpdateCheck(const juce::URL& versionsUrl, const juce::String& productKey,
                                     const juce::String& installedVersion, int timeoutMs)
    : m_strProductKey(productKey),
      m_strInstalledVersion(installedVersion),
      m_pRequest(std::make_unique<TaJuceWebRequest>(versionsUrl, timeoutMs))
{
}

TaJuceUpdateCheck::~TaJuceUpdateCheck()
{
    TaJuceWebRequest::abandon(std::move(m_pRequest));
}

void TaJuceUpdateCheck::start(ResultCallback onResult)
{
    // Without a callback the result is only read through getResult or waitForResult.
    if (! onResult)
    {
        m_pRequest->start();
        return;
    }

    // The request's callback comes only until this object abandons it.
    m_pRequest->start([this, fnOnResult = std::move(onResult)](const TaJuceWebRequest::Reply& reply) {
        fnOnResult(getResultFor(reply));
    });
}

std::optional<TaJuceUpdateCheck::Result> TaJuceUpdateCheck::getResult() const
{
    if (auto reply = m_pRequest->getReply())
        return getResultFor(*reply);
    return std::nullopt;
}

TaJuceUpdateCheck::Result TaJuceUpdateCheck::getResultFor(const TaJuceWebRequest::Reply& reply) const
{
    const juce::ScopedLock sl(m_lock);
    // Whichever of the callback and getResult comes first evaluates the reply; the other gets the
    // cached copy.
    if (! m_optResult)
        m_optResult = evaluate(reply);
    return *m_optResult;
}

TaJuceUpdateCheck::Result TaJuceUpdateCheck::evaluate(const TaJuceWebRequest::Reply& reply) const
{
    Result result;
    result.nHttpStatus = reply.nHttpStatus;
    switch (reply.eFailure)
    {
        case TaJuceWebRequest::EFailure::None:
        {
            // evaluateReply returns a fresh Result, so the HTTP status is carried across it.
            const int nStatus = result.nHttpStatus;
            result = evaluateReply(reply.strText, m_strProductKey, m_strInstalledVersion);
            result.nHttpStatus = nStatus;
            if (result.eFailure == EFailure::NoEntryForProduct)
                juce::Logger::writeToLog("Update check: the server's reply has no version for "
                                         + m_strProductKey.quoted());
            return result;
        }
        // These leave eOutcome at its default, ServerError.
        case TaJuceWebRequest::EFailure::NoConnection:    result.eFailure = EFailure::NoConnection; break;
        case TaJuceWebRequest::EFailure::HttpStatus:      result.eFailure = EFailure::HttpStatus; break;
        case TaJuceWebRequest::EFailure::TimedOut:        result.eFailure = EFailure::TimedOut; break;
        case TaJuceWebRequest::EFailure::UnreadableReply: result.eFailure = EFailure::UnreadableReply; break;
    }
    return result;
}

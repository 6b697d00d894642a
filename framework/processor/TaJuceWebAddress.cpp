/*
 * Holds one process-wide web address behind a lock and checks every candidate before it replaces
 * the stored one. normalise is the only check: set stores only what it accepts, and get returns a
 * copy of the stored string while holding the lock. The stored value is created on first use from
 * the build's default, passed through the same check.
 */
#include "framework/processor/TaJuceWebAddress.h"

#ifndef TAJUCE_WEB_ADDRESS_DEFAULT
 #error "TAJUCE_WEB_ADDRESS_DEFAULT is set by the build (CORVANE_WEB_ADDRESS)"
#endif

namespace
{
juce::CriticalSection& getLock()
{
    static juce::CriticalSection s_lock;
    return s_lock;
}

juce::String& getCurrent()
{
    static juce::String s_strAddress = TaJuceWebAddress::normalise(TAJUCE_WEB_ADDRESS_DEFAULT);
    return s_strAddress;
}

bool isHostCharacter(juce::juce_wchar c)
{
    return (c < 128 && juce::CharacterFunctions::isLetterOrDigit(c)) || c == '.' || c == '-';
}
} // namespace

namespace TaJuceWebAddress
{
juce::String normalise(const juce::String& address)
{
    juce::String scheme = address.upToFirstOccurrenceOf("://", false, false).toLowerCase();
    // If "://" is absent, upToFirstOccurrenceOf returns the whole string, so the contains test is
    // what refuses an address without a separator. Only the scheme is lowercased; the host keeps
    // its case.
    if (! address.contains("://") || (scheme != "http" && scheme != "https"))
        return {};

    juce::String rest = address.fromFirstOccurrenceOf("://", false, false);
    if (rest.endsWithChar('/'))
        rest = rest.dropLastCharacters(1);

    const juce::String host = rest.upToFirstOccurrenceOf(":", false, false);
    const juce::String port = rest.fromFirstOccurrenceOf(":", false, false);
    if (host.isEmpty() || host.startsWithChar('.') || host.startsWithChar('-'))
        return {};
    for (auto c : host)
        if (! isHostCharacter(c))
            return {};
    // The host ends at the first ":". A port must be one to five digits with a value from 1 to
    // 65535, so "0", "65536" or "80/x" are refused. A "/" without a port already fails the host
    // character test.
    if (rest.containsChar(':'))
    {
        if (port.isEmpty() || port.length() > 5 || ! port.containsOnly("0123456789") || port.getIntValue() < 1
            || port.getIntValue() > 65535)
            return {};
    }

    return scheme + "://" + rest;
}

juce::String get()
{
    const juce::ScopedLock sl(getLock());
    return getCurrent();
}

juce::String getDefault()
{
    return normalise(TAJUCE_WEB_ADDRESS_DEFAULT);
}

bool set(const juce::String& address)
{
    const juce::String accepted = normalise(address);
    if (accepted.isEmpty())
    {
        // The log line reads the address through get before this function takes the lock itself.
        juce::Logger::writeToLog("Web address: refused " + address.quoted()
                                 + " (expected http:// or https:// and a host, nothing after it); keeping "
                                 + get().quoted());
        return false;
    }

    const juce::ScopedLock sl(getLock());
    getCurrent() = accepted;
    return true;
}
} // namespace TaJuceWebAddress

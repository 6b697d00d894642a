#pragma once

#include <JuceHeader.h>

// Scheme and host of the maker's web server, the one root of every web link,
// the update check and the feedback page. Its default is fixed when the
// product is built (CMake cache entry CORVANE_WEB_ADDRESS); tests point it at
// a server of their own. Readable and settable from any thread.
namespace TaJuceWebAddress
{
// "https://host" or "http://host:port", without a trailing "/".
juce::String get();

// The address built into the product.
juce::String getDefault();

// Takes an address of the form scheme://host[:port][/] with scheme http or
// https. Anything else (a path, a query, user information, blanks or other
// schemes, which would change what a link opens) is refused with a log line
// and the current address stays.
bool set(const juce::String& address);

// The same check without changing anything; the accepted form without a
// trailing "/", or empty when refused.
juce::String normalise(const juce::String& address);
} // namespace TaJuceWebAddress

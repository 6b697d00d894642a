#pragma once

#include <JuceHeader.h>

// Reads XML that comes from outside the plug-in: host state chunks, preset
// files and the per-user settings files. Such bytes may be damaged, truncated or hostile, so before JUCE's
// parser sees them they are checked for valid UTF-8 (JUCE's decoder trusts
// its input and can read past the end of a bad sequence), for a size limit,
// for document-type declarations (the parser would expand their entities and
// could read files they name), for processing instructions after the XML
// declaration (the parser can loop for ever on one) and for nesting depth
// (the parser recurses once per level). A refusal is logged with the
// caller's context and gives null.
class TaJuceSafeXml
{
public:
    TaJuceSafeXml() = delete;

    // Deeper documents are refused; ours are four levels deep at most.
    static constexpr int knMaxDepth = 64;

    // Parses size bytes of UTF-8 text. A UTF-8 byte-order mark is skipped; a
    // NUL byte ends the text. maxBytes limits the text size.
    static std::unique_ptr<juce::XmlElement> parseUtf8(const void* data, juce::int64 size, juce::int64 maxBytes,
                                                       const juce::String& context);

    // The same without a log line: why the text was refused goes to error.
    // For readers that run often and report a damaged file once.
    static std::unique_ptr<juce::XmlElement> parseUtf8Unlogged(const void* data, juce::int64 size,
                                                               juce::int64 maxBytes, juce::String& error);

    // Reads and parses a file of at most maxBytes.
    static std::unique_ptr<juce::XmlElement> parseFile(const juce::File& file, juce::int64 maxBytes,
                                                       const juce::String& context);

    // Converts size bytes of UTF-8 into text, up to the first NUL. False (and
    // text untouched) when the bytes are not valid UTF-8.
    static bool utf8ToString(const void* data, size_t size, juce::String& text);

    // An integer attribute read without overflow: the number is clamped to
    // [minValue, maxValue]; a missing or non-numeric attribute gives fallback.
    // wasOutOfRange, when given, tells whether the clamp changed a number.
    static int getClampedIntAttribute(const juce::XmlElement& element, const juce::String& name, int fallback,
                                      int minValue, int maxValue, bool* wasOutOfRange = nullptr);

    // A number read from text as JUCE reads it, except that an exponent too
    // long for JUCE's int arithmetic gives infinity (or zero) instead of an
    // overflow. May be infinite or NaN: callers check.
    static double parseDouble(const juce::String& text);

    // An attribute as a double: fallback when missing, else parseDouble.
    static double getDoubleAttribute(const juce::XmlElement& element, const juce::String& name, double fallback);

    // Why text would be refused before parsing, or empty when it is acceptable.
    static juce::String checkStructure(const char* text, size_t size);
};

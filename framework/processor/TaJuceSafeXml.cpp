/*
 * Screens untrusted XML bytes before JUCE's parser sees them, in a fixed order: size limit,
 * byte-order mark, a cut at the first NUL, full UTF-8 validation, then a byte scan. The scan
 * refuses document types, stray processing instructions, a '<' in quotes, unterminated constructs
 * and deep nesting. Only bytes that pass every check are decoded to a juce::String and handed to
 * juce::XmlDocument. parseFile puts a regular-file test and a bounded read in front of this path,
 * and parseUtf8 logs whatever reason parseUtf8Unlogged reports. The attribute readers clamp or
 * screen numbers so huge exponents and out-of-range values cannot overflow.
 */
#include "framework/processor/TaJuceSafeXml.h"

#include "framework/platform/TaJucePlatform.h"

#include <cmath>
#include <cstring>

namespace
{
// Length of a well-formed UTF-8 sequence starting at p (at most end - p
// bytes), or 0 when the bytes there are not one.
size_t utf8SequenceLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned char lead = *p;
    if (lead < 0x80)
        return 1;

    size_t length = 0;
    juce::uint32 codePoint = 0;
    // codePoint starts with the payload bits of the lead byte, and each continuation byte shifts
    // in six more.
    if ((lead & 0xe0) == 0xc0) { length = 2; codePoint = lead & 0x1fu; }
    else if ((lead & 0xf0) == 0xe0) { length = 3; codePoint = lead & 0x0fu; }
    else if ((lead & 0xf8) == 0xf0) { length = 4; codePoint = lead & 0x07u; }
    else return 0;

    // A sequence cut off by the end of the range is rejected rather than read past.
    if ((size_t) (end - p) < length)
        return 0;
    for (size_t k = 1; k < length; ++k)
    {
        if ((p[k] & 0xc0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (p[k] & 0x3fu);
    }

    // Indexed by sequence length, this table rejects overlong forms. For example, C0 80 decodes to
    // 0, below the 2-byte minimum of 0x80. Values past 0x10FFFF and UTF-16 surrogates are rejected
    // too.
    static const juce::uint32 minimum[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (codePoint < minimum[length] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
        return 0;
    return length;
}

bool startsWith(const char* p, const char* end, const char* prefix)
{
    const auto n = std::strlen(prefix);
    // The length test comes first, so memcmp never reads past end.
    return (size_t) (end - p) >= n && std::memcmp(p, prefix, n) == 0;
}

// Position just after the first occurrence of terminator at or after p, or null.
const char* skipPast(const char* p, const char* end, const char* terminator)
{
    const auto n = std::strlen(terminator);
    for (; (size_t) (end - p) >= n; ++p)
        if (std::memcmp(p, terminator, n) == 0)
            return p + n;
    return nullptr;
}
} // namespace

bool TaJuceSafeXml::utf8ToString(const void* data, size_t size, juce::String& text)
{
    // Null or empty input counts as valid and gives empty text.
    if (data == nullptr || size == 0)
    {
        text = {};
        return true;
    }

    const auto* begin = static_cast<const unsigned char*>(data);
    const auto* end = begin + size;
    const auto* p = begin;
    // Stops at the first NUL: bytes after it are neither checked nor converted.
    while (p < end && *p != 0)
    {
        const auto length = utf8SequenceLength(p, end);
        if (length == 0)
            return false;
        p += length;
    }

    // The whole range is now known to be well formed, so JUCE's decoder stays inside it.
    text = juce::String::fromUTF8(reinterpret_cast<const char*>(begin), (int) (p - begin));
    return true;
}

juce::String TaJuceSafeXml::checkStructure(const char* text, size_t size)
{
    const char* p = text;
    const char* const end = text + size;
    // depth counts open elements. Closing tags lower it but never below 0, so stray closing tags
    // cannot earn extra depth later.
    int depth = 0;

    // No processing instruction but the XML declaration at the very start,
    // wherever it stands (in a tag, in quotes): where JUCE's parser gives up
    // on a malformed tag it reads on as content, and a processing
    // instruction followed by text in content makes it loop for ever.
    {
        const char* q = p;
        while (q < end && juce::CharacterFunctions::isWhitespace((juce::juce_wchar) (unsigned char) *q))
            ++q;
        // When the text opens with a declaration, q moves past its '?>', so only later '<?' are
        // refused. Otherwise the search covers everything after the leading whitespace.
        if (startsWith(q, end, "<?") && (q = skipPast(q + 2, end, "?>")) == nullptr)
            return "an unterminated processing instruction";
        if (skipPast(q, end, "<?") != nullptr)
            return "a processing instruction";
    }

    // The main scan starts again from the beginning, and the '<?' branch below steps over a
    // leading declaration.
    while (p < end)
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (startsWith(p, end, "<!--"))
        {
            if ((p = skipPast(p + 4, end, "-->")) == nullptr)
                return "an unterminated comment";
            continue;
        }
        if (startsWith(p, end, "<![CDATA["))
        {
            if ((p = skipPast(p + 9, end, "]]>")) == nullptr)
                return "an unterminated CDATA section";
            continue;
        }
        if (startsWith(p, end, "<?"))
        {
            if ((p = skipPast(p + 2, end, "?>")) == nullptr)
                return "an unterminated processing instruction";
            continue;
        }
        // Any other '<!' form, such as DOCTYPE or ENTITY, is refused outright.
        if (startsWith(p, end, "<!"))
            return "a document type or entity declaration";

        const bool closing = startsWith(p, end, "</");
        // Scan the tag to its '>', stepping over quoted attribute values.
        ++p;
        // previous keeps the last non-whitespace character outside quotes, so only a '/' just
        // before '>' marks an empty element. A tag like <a x='/'> still counts, because previous
        // is then '='.
        char previous = 0;
        char quote = 0;
        for (; p < end; ++p)
        {
            if (quote != 0)
            {
                // Not allowed in XML, and where JUCE's parser gives up on a
                // malformed tag it reads what follows as content, so tags
                // hidden in quotes could nest deeper than counted here.
                if (*p == '<')
                    return "a '<' inside an attribute value";
                if (*p == quote)
                    quote = 0;
                continue;
            }
            if (*p == '"' || *p == '\'')
                quote = *p;
            else if (*p == '>')
                break;
            else if (! juce::CharacterFunctions::isWhitespace((juce::juce_wchar) (unsigned char) *p))
                previous = *p;
        }
        if (p >= end)
            return "an unterminated tag";
        ++p;

        // Example: <a><b/></a> peaks at depth 1, while the 65th open element in a row is refused.
        if (closing)
            depth = juce::jmax(0, depth - 1);
        else if (previous != '/' && ++depth > knMaxDepth)
            return "elements nested more than " + juce::String(knMaxDepth) + " deep";
    }
    return {};
}

std::unique_ptr<juce::XmlElement> TaJuceSafeXml::parseUtf8(const void* data, juce::int64 size, juce::int64 maxBytes,
                                                           const juce::String& context)
{
    juce::String error;
    auto xml = parseUtf8Unlogged(data, size, maxBytes, error);
    if (xml == nullptr)
        juce::Logger::writeToLog(context + ": " + error);
    return xml;
}

std::unique_ptr<juce::XmlElement> TaJuceSafeXml::parseUtf8Unlogged(const void* data, juce::int64 size,
                                                                   juce::int64 maxBytes, juce::String& error)
{
    // A size at or below zero is refused, unlike utf8ToString, which accepts empty input.
    if (data == nullptr || size <= 0)
    {
        error = "empty, nothing to read";
        return nullptr;
    }
    // The limit applies to the raw size, byte-order mark included.
    if (size > maxBytes)
    {
        error = "refused, " + juce::String(size) + " bytes is more than the " + juce::String(maxBytes) + " allowed";
        return nullptr;
    }

    const auto* bytes = static_cast<const char*>(data);
    auto length = (size_t) size;
    if (length >= 3 && std::memcmp(bytes, "\xef\xbb\xbf", 3) == 0)
    {
        bytes += 3;
        length -= 3;
    }
    // The cut comes before validation, so bytes after a NUL are neither checked nor parsed.
    if (const void* nul = std::memchr(bytes, 0, length))
        length = (size_t) (static_cast<const char*>(nul) - bytes);

    juce::String text;
    if (! utf8ToString(bytes, length, text))
    {
        error = "refused, the text is not valid UTF-8";
        return nullptr;
    }

    // The structure scan runs on the same bytes that were validated, because checkStructure works
    // on char data rather than the decoded String.
    const auto why = checkStructure(bytes, length);
    if (why.isNotEmpty())
    {
        error = "refused, it holds " + why;
        return nullptr;
    }

    juce::XmlDocument document(text);
    auto xml = document.getDocumentElement();
    // getDocumentElement gives null on a parse failure, and the parser's own message is kept in
    // error.
    if (xml == nullptr)
        error = "not XML (" + document.getLastParseError() + ")";
    return xml;
}

std::unique_ptr<juce::XmlElement> TaJuceSafeXml::parseFile(const juce::File& file, juce::int64 maxBytes,
                                                           const juce::String& context)
{
    // A device or pipe (perhaps behind a link) would never end or block.
    if (! TaJucePlatform::isRegularFile(file))
    {
        juce::Logger::writeToLog(context + ": refused, " + file.getFullPathName().quoted() + " is not a regular file");
        return nullptr;
    }

    juce::FileInputStream in(file);
    if (! in.openedOk())
    {
        juce::Logger::writeToLog(context + ": cannot be read");
        return nullptr;
    }

    // Read one byte more than allowed: the file may have grown since it was checked.
    juce::MemoryBlock bytes;
    const auto read = in.readIntoMemoryBlock(bytes, maxBytes + 1);
    // Reaching maxBytes + 1 bytes means the file is larger than allowed, whatever size it reported
    // earlier.
    if ((juce::int64) read > maxBytes)
    {
        juce::Logger::writeToLog(context + ": refused, more than " + juce::String(maxBytes) + " bytes");
        return nullptr;
    }
    // parseUtf8 checks the size again, this time on the bytes actually read.
    return parseUtf8(bytes.getData(), (juce::int64) bytes.getSize(), maxBytes, context);
}

int TaJuceSafeXml::getClampedIntAttribute(const juce::XmlElement& element, const juce::String& name, int fallback,
                                          int minValue, int maxValue, bool* wasOutOfRange)
{
    // The flag is reset first, so every early return reports false.
    if (wasOutOfRange != nullptr)
        *wasOutOfRange = false;
    if (! element.hasAttribute(name))
        return fallback;
    const auto text = element.getStringAttribute(name).trim();
    // Text with no digit at all, such as "inf" or "nan", gives fallback rather than a parsed
    // infinity or NaN.
    if (! text.containsAnyOf("0123456789"))
        return fallback;
    const double value = parseDouble(text);
    if (std::isnan(value))
        return fallback;

    // Truncation is toward zero: "3.9" gives 3 and "-2.5" gives -2. "1e9999999" parses to
    // infinity, clamps to maxValue and sets wasOutOfRange.
    const double whole = std::trunc(value);
    if (wasOutOfRange != nullptr)
        *wasOutOfRange = whole < (double) minValue || whole > (double) maxValue;
    return (int) juce::jlimit((double) minValue, (double) maxValue, whole);
}

double TaJuceSafeXml::parseDouble(const juce::String& text)
{
    // Only the first e or E is examined. Leading zeros of the exponent are not counted, so
    // "1e0000007" still goes to JUCE's own parsing.
    const int e = text.indexOfAnyOf("eE");
    if (e >= 0)
    {
        auto p = text.getCharPointer() + e + 1;
        bool negativeExponent = false;
        if (*p == '-' || *p == '+')
            negativeExponent = p.getAndAdvance() == '-';
        while (*p == '0')
            ++p;
        int digits = 0;
        while (p.isDigit())
        {
            ++p;
            ++digits;
        }
        // An exponent with seven or more significant digits is handled here. A negative exponent
        // or a zero mantissa gives zero with the mantissa's sign, and anything else gives infinity
        // of that sign; for example, "-3e1234567" gives minus infinity.
        if (digits > 6)
        {
            const double mantissa = text.substring(0, e).getDoubleValue();
            if (negativeExponent || mantissa == 0.0)
                return std::signbit(mantissa) ? -0.0 : 0.0;
            return std::copysign(std::numeric_limits<double>::infinity(), mantissa);
        }
    }
    return text.getDoubleValue();
}

double TaJuceSafeXml::getDoubleAttribute(const juce::XmlElement& element, const juce::String& name, double fallback)
{
    // The attribute text is passed untrimmed, and the result may be infinite or NaN.
    return element.hasAttribute(name) ? parseDouble(element.getStringAttribute(name)) : fallback;
}

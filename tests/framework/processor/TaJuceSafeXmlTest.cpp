// The checks outside XML passes before JUCE's parser sees it: what is let
// through must still parse as before, what is refused is said why.

#include "framework/processor/TaJuceSafeXml.h"
#include "support/CapturingLogger.h"

#include <gtest/gtest.h>

namespace
{
// Each level's attribute holds a quoted '>', so the depth check must skip quoted text rather than
// end a tag there.
juce::String nested(int depth)
{
    return juce::String::repeatedString("<a x='>'>", depth) + juce::String::repeatedString("</a>", depth);
}

std::unique_ptr<juce::XmlElement> parse(const juce::String& text)
{
    return TaJuceSafeXml::parseUtf8(text.toRawUTF8(), (juce::int64) text.getNumBytesAsUTF8(), 1 << 20, "test");
}
}

TEST(SafeXml, AcceptsWhatOurWritersProduceAndRefusesTheRest)
{
    struct Case { juce::String text; bool accepted; };
    // A processing instruction is refused past the prolog, even one hidden in a quoted attribute
    // after a malformed tag. The depth limit is exact: knMaxDepth levels parse and one more is
    // refused, even when buried in a bad tag's attribute. A DOCTYPE and anything left unclosed are
    // refused.
    const Case cases[] = {
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<R a=\"1\"><C b='x &gt; y'/></R>", true },
        { "<R><!-- <not> <an> <element> --><![CDATA[<<<<]]><C/></R>", true },
        { " <?xml version=\"1.0\"?><!-- c --><R/>", true },
        { "<R><?pi x?>text</R>", false },   // would hang JUCE's parser
        { "<?xml version=\"1.0\"?><R/><?pi?>", false },
        { "<R><C a=b c=\"<?x?>t\"/></R>", false },              // JUCE reads the rest of a bad tag as content
        { "<R><C[ a<?x?>t/></R>", false },
        { "<R><C a=b c=\"" + nested(TaJuceSafeXml::knMaxDepth + 1) + "\"/></R>", false },
        { "<R a=\"x > y\"/>", true },
        { "<R a=\"/\" b=\"a > b\"><C/></R>", true },
        { nested(TaJuceSafeXml::knMaxDepth), true },
        { nested(TaJuceSafeXml::knMaxDepth + 1), false },
        { "<!DOCTYPE R [<!ENTITY e \"x\">]><R>&e;</R>", false },
        { "<R><!-- never closed </R>", false },
        { "<R a=\"never closed></R>", false },
        { "<R", false },
    };
    // One logger serves the whole table. Each row compares line counts before and after, so a
    // refusal must log at least one line and an acceptance must log none.
    CapturingLogger log;
    for (const auto& c : cases)
    {
        const int before = log.getLines().size();
        const auto xml = parse(c.text);
        EXPECT_EQ(xml != nullptr, c.accepted) << c.text.substring(0, 80);
        EXPECT_EQ(log.getLines().size() > before, ! c.accepted) << c.text.substring(0, 80);
    }
}

TEST(SafeXml, Utf8IsCheckedOverTheWholeRange)
{
    struct Case { const char* bytes; size_t size; bool valid; const char* text; };
    const Case cases[] = {
        { "Caf\xc3\xa9", 5, true, "Caf\xc3\xa9" },
        { "ab\0cd", 5, true, "ab" },               // a NUL ends the text
        { "\xc3", 1, false, "" },                  // cut inside a sequence
        { "a\xe2\x82", 3, false, "" },
        { "\xc0\xaf", 2, false, "" },              // overlong '/'
        { "\xed\xa0\x80", 3, false, "" },          // a surrogate
        { "\xf4\x90\x80\x80", 4, false, "" },      // above U+10FFFF
        { "\xff", 1, false, "" },
    };
    for (const auto& c : cases)
    {
        // The sentinel shows that a failed conversion leaves the output string as it was.
        juce::String text = "unchanged";
        EXPECT_EQ(TaJuceSafeXml::utf8ToString(c.bytes, c.size, text), c.valid) << c.size;
        EXPECT_EQ(text, c.valid ? juce::String::fromUTF8(c.text) : juce::String("unchanged"));
    }
}

TEST(SafeXml, IntegersAreClampedWithoutOverflow)
{
    juce::XmlElement e("E");
    // Values above 15 or below 0 are clamped and flagged. A fraction is cut toward zero (3.9 gives
    // 3) without a flag, and non-numbers, nan included, return the default -1 unflagged.
    for (auto [value, expected, outOfRange] : { std::tuple { "7", 7, false }, std::tuple { "99999999999999999999", 15, true },
                                                std::tuple { "-1e300", 0, true }, std::tuple { "3.9", 3, false },
                                                std::tuple { "nan", -1, false }, std::tuple { "abc", -1, false } })
    {
        e.setAttribute("n", value);
        bool clamped = false;
        EXPECT_EQ(TaJuceSafeXml::getClampedIntAttribute(e, "n", -1, 0, 15, &clamped), expected) << value;
        EXPECT_EQ(clamped, outOfRange) << value;
    }
    // A missing attribute returns the default, and the flag pointer may be left out.
    EXPECT_EQ(TaJuceSafeXml::getClampedIntAttribute(e, "missing", 4, 0, 15), 4);
}

TEST(SafeXml, NumbersWithHugeExponentsSaturate)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { const char* text; double expected; };
    // Exponents far beyond double range saturate: to infinity with the mantissa's sign, or to 0
    // when negative. Leading zeros in an exponent still read as its value (100 here), a zero
    // mantissa stays 0, and junk reads as 0.
    for (const auto& c : { Case { "0.25", 0.25 }, Case { "1e3", 1000.0 }, Case { "1e3080989999", inf },
                           Case { "-2E+99999999999", -inf }, Case { "5e-99999999999", 0.0 }, Case { "1e0000000000002", 100.0 },
                           Case { "0e99999999", 0.0 }, Case { "junk", 0.0 } })
        EXPECT_EQ(TaJuceSafeXml::parseDouble(c.text), c.expected) << c.text;
}

/*
 * Tests TaJuceWebAddress. normalise keeps an http or https scheme (lowercased), a host and an
 * optional numeric port, drops one trailing slash, and returns an empty string when it refuses.
 * set stores a normalised address for the whole process and get reads it back.
 */
#include "framework/processor/TaJuceWebAddress.h"
#include "support/CapturingLogger.h"

#include <gtest/gtest.h>

namespace
{
// Paths, queries, fragments, user info, spaces, ';' and ports that are empty, 0, 70000 or not
// digits are all refused.
TEST(TaJuceWebAddress, AcceptsOnlySchemeHostAndPort)
{
    const struct
    {
        const char* szInput;
        const char* szAccepted; // empty: refused
    } cases[] = {
        { "https://www.tavikaudio.com", "https://www.tavikaudio.com" },
        { "https://www.tavikaudio.com/", "https://www.tavikaudio.com" },
        { "HTTP://127.0.0.1:8080", "http://127.0.0.1:8080" },
        { "ftp://www.tavikaudio.com", "" },
        { "file:///etc/passwd", "" },
        { "javascript:alert(1)", "" },
        { "www.tavikaudio.com", "" },
        { "https://", "" },
        { "https://host/path", "" },
        { "https://host?x=1", "" },
        { "https://host#x", "" },
        { "https://user@host", "" },
        { "https://ho st", "" },
        { "https://host;rm -rf", "" },
        { "https://-oProxyCommand", "" },
        { "https://host:", "" },
        { "https://host:0", "" },
        { "https://host:70000", "" },
        { "https://host:80a", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TaJuceWebAddress::normalise(c.szInput), juce::String(c.szAccepted)) << c.szInput;
}

// The test changes the shared address and restores the default at the end; its first check assumes
// no earlier test left it changed.
TEST(TaJuceWebAddress, RefusedAddressKeepsTheCurrentOneAndSaysSo)
{
    EXPECT_EQ(TaJuceWebAddress::get(), TaJuceWebAddress::getDefault());
    EXPECT_TRUE(TaJuceWebAddress::getDefault().startsWith("http"));

    ASSERT_TRUE(TaJuceWebAddress::set("http://127.0.0.1:4321/"));
    EXPECT_EQ(TaJuceWebAddress::get(), "http://127.0.0.1:4321");

    CapturingLogger log;
    // A refused set keeps the stored address and logs one line that names the refused input.
    EXPECT_FALSE(TaJuceWebAddress::set("http://127.0.0.1:4321/evil?x"));
    EXPECT_EQ(TaJuceWebAddress::get(), "http://127.0.0.1:4321");
    EXPECT_EQ(log.countLinesContaining({ "Web address", "refused", "evil" }), 1);

    TaJuceWebAddress::set(TaJuceWebAddress::getDefault());
}
} // namespace

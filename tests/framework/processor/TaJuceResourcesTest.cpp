/*
 * Checks the named-resource lookup. Unknown, empty and null names return null and set the size to
 * zero. When binary data is built in, each shipped font atlas is found by its exact,
 * case-sensitive name and begins with the standard eight-byte PNG signature.
 */
#include "framework/processor/TaJuceResources.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
TEST(TaJuceResources, UnknownOrEmptyNamesGiveNothing)
{
    // The larger font sizes are asked for but never shipped.
    for (const char* szName : { "FONT_FontText20_png", "FONT_FontText28_png", "", "no such resource" })
    {
        // The size starts at 123, so the check shows the call writes zero rather than leaving the
        // size alone.
        int nSize = 123;
        EXPECT_EQ(BinaryData_getNamedResource(szName, nSize), nullptr) << szName;
        EXPECT_EQ(nSize, 0) << szName;
    }

    int nSize = 123;
    EXPECT_EQ(BinaryData_getNamedResource(nullptr, nSize), nullptr);
    EXPECT_EQ(nSize, 0);
}

#if TAJUCE_HAS_BINARY_DATA
TEST(TaJuceResources, FontAtlasesAreFoundByTheirExactName)
{
    for (const char* szName : { "FONT_FontText10_png", "FONT_FontText11_png", "FONT_FontText12_png", "FONT_FontText14_png", "FONT_FontText18_png" })
    {
        int nSize = 0;
        const char* pData = BinaryData_getNamedResource(szName, nSize);
        ASSERT_NE(pData, nullptr) << szName;
        ASSERT_GT(nSize, 8) << szName;
        EXPECT_EQ(std::memcmp(pData, "\x89PNG\r\n\x1a\n", 8), 0) << szName;
    }

    int nSize = 123;
    EXPECT_EQ(BinaryData_getNamedResource("font_fonttext10_png", nSize), nullptr);
    EXPECT_EQ(nSize, 0);
}
#endif
} // namespace

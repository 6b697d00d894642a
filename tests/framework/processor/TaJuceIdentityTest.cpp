/*
 * Checks the product-identity helpers against fixed expected values. These cover version strings
 * turned into ordered integers, hex zero-padding, recognising one host by its application name,
 * the name and version getters, and the start-up configuration. Every test calls free functions or
 * statics directly, with no fixture. The results therefore depend only on the product's
 * configuration hook and the test binary itself being the host.
 */
#include "framework/processor/TaJuceConfig.h"
#include "framework/processor/TaJuceIdentity.h"
#include "framework/processor/TaJuceString.h"

#include <gtest/gtest.h>

namespace
{
TEST(TaJuceIdentity, VersionNumbersCompareFieldByField)
{
    // Each of the first four fields is weighted by a power of 1000, so 1·10^9 + 1·10^6 + 0·10^3 +
    // 6 = 1001000006.
    EXPECT_EQ(stringToVersionNum("1.1.0.6"), 1001000006);
    EXPECT_EQ(stringToVersionNum(getPluginVersionString()), 1001000006);
    // An empty string has no fields and gives 0.
    EXPECT_EQ(stringToVersionNum(""), 0);

    // Fields past the fourth are ignored and missing fields count as zero, so each pair here must
    // give the same number.
    const struct
    {
        const char* szA;
        const char* szB;
    } same[] = { { "1.1.0.6", "1.1.0.6.9" }, { "1.2", "1.2.0.0" }, { "3", "3.0.0.0" } };
    for (const auto& c : same)
        EXPECT_EQ(stringToVersionNum(c.szA), stringToVersionNum(c.szB)) << c.szA << " vs " << c.szB;

    const struct
    {
        const char* szLower;
        const char* szHigher;
    } ordered[] = { { "1.1.0.9", "1.1.0.10" }, { "1.1.999.999", "1.2" }, { "9.999.999.999", "10" }, { "1.1.0.6", "1.1.1" } };
    for (const auto& c : ordered)
        EXPECT_LT(stringToVersionNum(c.szLower), stringToVersionNum(c.szHigher)) << c.szLower << " vs " << c.szHigher;

    // Large majors need all 64 bits.
    EXPECT_EQ(stringToVersionNum("3000.0.0.1"), 3000000000001LL);
}

TEST(TaJuceIdentity, PrependZerosPadsToTheHexWidthOfTheType)
{
    // The padded width is two hex digits per byte of the type: 2 for uint8 and 16 for int64.
    // Longer input is left as it is, and empty input becomes all zeros.
    const struct
    {
        juce::String input;
        juce::String byteResult;
        juce::String int64Result;
    } cases[] = {
        { "A", "0A", "000000000000000A" },
        { "4F", "4F", "000000000000004F" },
        { "1F", "1F", "000000000000001F" },
        { "", "00", "0000000000000000" },
        { "ABCDEF0123456789FF", "ABCDEF0123456789FF", "ABCDEF0123456789FF" },
    };

    for (const auto& c : cases)
    {
        auto asByte = c.input;
        TaJuceString::prependZeros<juce::uint8>(asByte);
        EXPECT_EQ(asByte, c.byteResult);

        auto asInt64 = c.input;
        TaJuceString::prependZeros<juce::int64>(asInt64);
        EXPECT_EQ(asInt64, c.int64Result);
    }
}

TEST(TaJuceIdentity, ProToolsIsRecognisedByItsApplicationName)
{
    // Matching ignores case, looks anywhere in the name and allows one space or none between the
    // two words. A hyphen or extra letters between them, or an empty name, do not match.
    const struct
    {
        const char* szName;
        bool bProTools;
    } cases[] = {
        { "Pro Tools.app", true }, { "PROTOOLS", true },   { "pro tools", true },        { "Avid ProTools Ultimate", true },
        { "REAPER", false },       { "Pro-Tools", false }, { "Protocol Tools", false }, { "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ(TaJuceIsProToolsHostName(c.szName), c.bProTools) << c.szName;

    // The test binary itself is the host here.
    EXPECT_FALSE(TaJuceHostIsProTools());
}

TEST(TaJuceIdentity, HostNameIsTheApplicationFileNameWithoutItsExtension)
{
    // The test binary is the host application; its name has no extension.
    EXPECT_EQ(getPluginHostName(), "corvane_unit_tests");
}

TEST(TaJuceIdentity, ProductNamesAndConfiguration)
{
    // All name getters give the same product name, and the arguments -1 and 2 make no difference
    // here.
    EXPECT_EQ(getPluginShortName(-1), "Corvane");
    EXPECT_EQ(getPluginDisplayName(2), "Corvane");
    EXPECT_EQ(getManualFilename(), "Corvane");
    EXPECT_EQ(getPluginVersionInfoString(), "Corvane");
    EXPECT_EQ(getPluginVersionString(), "1.1.0.6");

    // The product's hook keeps the stereo defaults, and has run by now.
    EXPECT_EQ(&TaJuceConfig::get(), &TaJuceConfig::s_config);
    // get() returns s_config itself, so these are the channel counts the framework reads.
    EXPECT_EQ(TaJuceConfig::s_config.numInputChannels, 2);
    EXPECT_EQ(TaJuceConfig::s_config.numOutputChannels, 2);
}
} // namespace

// The start-up switches and the 8-byte field after the product's hook, which
// leaves them at the framework's defaults.
TEST(TaJuceIdentity, TheConfigurationKeepsTheFrameworksDefaults)
{
    // Thirteen values are given: more than knNumFlags would not compile, and any flag beyond them
    // is expected false by value-initialisation.
    const bool expected[TaJuceConfig::knNumFlags] = { false, false, false, false, false, false, false,
                                                      true,  false, true,  true,  true,  true };
    const auto& config = TaJuceConfig::get();
    for (int i = 0; i < TaJuceConfig::knNumFlags; ++i)
        EXPECT_EQ(config.m_barrFlags[i], expected[i]) << "flag " << i;
    EXPECT_EQ(config.m_nReserved, 0);
}

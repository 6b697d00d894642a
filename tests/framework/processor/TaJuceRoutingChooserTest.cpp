/*
 * Tests how TaJuceRoutingChooser picks a layout code from a channel count, the wrapper format and
 * host, the stored per-size defaults and the routing parameter. The parameter carries layout code
 * n as n / 1000, so code() builds parameter values and paramValueToCode reads them back. Each
 * table row runs under SCOPED_TRACE, so a failure names its channel count and context.
 */
#include "framework/processor/TaJuceRoutingChooser.h"

#include <gtest/gtest.h>

namespace
{
using RC = TaJuceRoutingChooser;
using AP = juce::AudioProcessor;

// The host defaults to hostOther and the 7.1 SDDS flag to false, so most rows name only the
// wrapper.
RC::Context context(AP::WrapperType type, RC::EHost host = RC::hostOther, bool sdds = false)
{
    RC::Context c;
    c.eWrapperType = type;
    c.eHost = host;
    c.bFirstInputIs7point1SDDS = sdds;
    return c;
}

float code(int n)
{
    // Encodes a layout code the way the parameter stores it, e.g. code(52) gives 0.052.
    return (float) n / 1000.0f;
}

struct WrapperCase
{
    int numChans;
    RC::Context context;
    int expected;
};
}

TEST(TaJuceRoutingChooser, HostChannelOrderByFormatAndHost)
{
    const auto vst3 = context(AP::wrapperType_VST3);
    const auto vst = context(AP::wrapperType_VST);
    const auto cubase = context(AP::wrapperType_VST3, RC::hostCubaseOrNuendo);
    const auto vstInCubase = context(AP::wrapperType_VST, RC::hostCubaseOrNuendo);
    const auto logicAU = context(AP::wrapperType_AudioUnit, RC::hostLogic);
    const auto otherAU = context(AP::wrapperType_AudioUnit);
    const auto vst3InLogic = context(AP::wrapperType_VST3, RC::hostLogic);
    const auto aax = context(AP::wrapperType_AAX);
    const auto aaxSdds = context(AP::wrapperType_AAX, RC::hostOther, true);
    const auto standalone = context(AP::wrapperType_Standalone);

    // Counts of -1 and 13 give 100, while 0 gives the mono code 54 like 1 channel. A host matters
    // only with its format: Logic moves 6 channels to 2 only for Audio Units, and Cubase/Nuendo
    // moves 10 to 19 only for VST3. The SDDS flag moves 8 to 7 for AAX but leaves VST3 at 9.
    const WrapperCase cases[] = {
        { -1, vst3, 100 }, { 0, vst3, 54 }, { 1, vst3, 54 }, { 2, vst3, 52 }, { 3, vst3, 37 },
        { 4, vst3, 39 }, { 5, vst3, 41 }, { 7, vst3, 46 }, { 9, vst3, 48 }, { 13, vst3, 100 },
        { 6, vst3, 1 }, { 6, aax, 0 }, { 6, logicAU, 2 }, { 6, otherAU, 1 }, { 6, vst3InLogic, 1 },
        { 8, vst3, 9 }, { 8, vst, 9 }, { 8, logicAU, 10 }, { 8, otherAU, 4 }, { 8, aax, 3 },
        { 8, aaxSdds, 7 }, { 8, standalone, 3 }, { 8, context(AP::wrapperType_VST3, RC::hostOther, true), 9 },
        { 10, vst3, 16 }, { 10, aax, 15 }, { 10, cubase, 19 }, { 10, vstInCubase, 16 }, { 10, logicAU, 20 },
        { 11, vst3, 25 }, { 12, aax, 24 }, { 12, cubase, 27 }, { 11, logicAU, 26 }, { 12, otherAU, 25 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.numChans << " channels, wrapper " << (int) c.context.eWrapperType
                                        << ", host " << (int) c.context.eHost);
        EXPECT_EQ((int) RC::getRoutingForWrapper(c.numChans, c.context), c.expected);
    }
}

TEST(TaJuceRoutingChooser, DefaultsPerChannelCountUseStoredChoicesThatFit)
{
    const auto vst3 = context(AP::wrapperType_VST3);
    const auto cubase = context(AP::wrapperType_VST3, RC::hostCubaseOrNuendo);
    const auto logicAU = context(AP::wrapperType_AudioUnit, RC::hostLogic);
    const auto aax = context(AP::wrapperType_AAX);
    const RC::StoredDefaults unset;

    struct Case
    {
        int numChans;
        RC::Context context;
        RC::StoredDefaults defaults;
        int expected;
    };

    RC::StoredDefaults dts;          // 6 channels stored as DTS
    dts.fRoutingDefault = code(2);
    // Each stored code here belongs to another size (52 is a 2-channel layout, 15 a 10-channel
    // one, 4 an 8-channel one), so every one must be ignored.
    RC::StoredDefaults wrongCount;   // stored layouts of the wrong size
    wrongCount.fRoutingDefault = code(52);
    wrongCount.fRoutingDefault_7_1 = code(15);
    wrongCount.fRoutingDefault_7_1_2 = code(4);
    // A stored Auto (99) is no layout, so 8 channels fall back to 9.
    RC::StoredDefaults auto71;
    auto71.fRoutingDefault_7_1 = code(99);
    RC::StoredDefaults sdds2;
    sdds2.fRoutingDefault_7_1 = code(8);
    RC::StoredDefaults nm712;
    nm712.fRoutingDefault_7_1_2 = code(19);

    // Unlike the host order, the defaults give 100 for 0 channels, 38 rather than 39 for 4, and
    // ignore Cubase. A stored choice wins only when it fits: dts turns 6 channels into 2, sdds2
    // turns 8 into 8 and nm712 turns 10 into 19.
    const Case cases[] = {
        { 0, vst3, unset, 100 }, { -3, vst3, unset, 100 }, { 13, vst3, unset, 100 },
        { 1, vst3, unset, 54 }, { 2, vst3, unset, 52 }, { 3, vst3, unset, 37 }, { 4, vst3, unset, 38 },
        { 5, vst3, unset, 41 }, { 7, vst3, unset, 46 }, { 9, vst3, unset, 48 },
        { 6, vst3, unset, 1 }, { 6, aax, unset, 0 }, { 6, logicAU, unset, 2 }, { 6, vst3, dts, 2 }, { 6, aax, wrongCount, 0 },
        { 8, vst3, unset, 9 }, { 8, aax, unset, 3 }, { 8, vst3, sdds2, 8 }, { 8, vst3, auto71, 9 }, { 8, vst3, wrongCount, 9 },
        { 10, vst3, unset, 16 }, { 10, cubase, unset, 16 }, { 10, aax, unset, 15 }, { 10, logicAU, unset, 20 },
        { 10, vst3, nm712, 19 }, { 10, vst3, wrongCount, 16 },
        { 11, vst3, unset, 25 }, { 12, cubase, unset, 25 }, { 12, aax, unset, 24 }, { 11, logicAU, unset, 26 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.numChans << " channels, wrapper " << (int) c.context.eWrapperType);
        EXPECT_EQ((int) RC::getDefaultRoutingForNumChans(c.numChans, c.context, c.defaults), c.expected);
    }
}

TEST(TaJuceRoutingChooser, ChosenLayoutIsKeptOnlyWhenItFits)
{
    const auto vst3 = context(AP::wrapperType_VST3);
    const RC::StoredDefaults unset;

    struct Case
    {
        float routingParam;
        int numChans;
        int expected;
    };
    // A code is kept only if its layout has exactly numChans channels; otherwise the count's
    // default is used, so 27 on 11 channels gives 25. Codes 100, 77 and 1000 (read from 1.0) are
    // no layout and fall back too.
    const Case cases[] = {
        { code(99), 2, 52 },     // Auto follows the host
        { code(99), 8, 9 },
        { code(54), 1, 54 },     // a fitting choice is kept
        { code(54), 2, 52 },     // Mono on a stereo instance
        { code(38), 4, 38 },
        { code(39), 4, 39 },
        { code(27), 12, 27 },
        { code(27), 11, 25 },
        { code(100), 2, 52 },    // Unset has no channels
        { code(77), 2, 52 },     // not a layout
        { 1.0f, 2, 52 },
        { 0.0f, 6, 0 },          // Film
        { 0.0f, 2, 52 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "routing " << c.routingParam << ", " << c.numChans << " channels");
        EXPECT_EQ((int) RC::getRouting(c.routingParam, c.numChans, vst3, unset), c.expected);
    }
}

TEST(TaJuceRoutingChooser, CorrectedLayoutIsWrittenBackExceptForAuto)
{
    // The value starts at -1 so the false cases can show it stays untouched.
    float value = -1.0f;
    ASSERT_TRUE(RC::needsRoutingWriteBack(code(54), 52, value));
    EXPECT_FLOAT_EQ(value, 0.052f);

    ASSERT_TRUE(RC::needsRoutingWriteBack(code(27), 100, value));
    EXPECT_FLOAT_EQ(value, 0.1f);

    value = -1.0f;
    // Auto is never written back even though it resolves to a layout, and a code that already
    // matches needs nothing.
    EXPECT_FALSE(RC::needsRoutingWriteBack(code(99), 52, value));
    EXPECT_FALSE(RC::needsRoutingWriteBack(code(52), 52, value));
    EXPECT_FLOAT_EQ(value, -1.0f);
}

TEST(TaJuceRoutingChooser, ParameterValuesReadAsCodes)
{
    // Reading multiplies by 1000 and rounds: 0.0994 gives 99.4, so 99, and 0.0996 gives 100. Codes
    // stop at 1000, and codeToParamValue likewise caps at 1.0.
    EXPECT_EQ(RC::paramValueToCode(0.052f), 52);
    EXPECT_EQ(RC::paramValueToCode(0.0994f), 99);   // rounds to the nearest code
    EXPECT_EQ(RC::paramValueToCode(0.0996f), 100);
    EXPECT_EQ(RC::paramValueToCode(1.0f), 1000);
    EXPECT_EQ(RC::paramValueToCode(2.0f), 1000);    // capped
    EXPECT_FLOAT_EQ(RC::codeToParamValue(5000), 1.0f);
}

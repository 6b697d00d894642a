/*
 * Tests the speaker-layout table: each routing number has a channel count, a short and a long
 * display name, and a row of channel codes in s_Routings, and each channel code has a display name
 * that may depend on the routing. The expected rows below cover every routing number in order,
 * with empty names marking unused numbers. Numbers outside the table, including the two special
 * ones, get fixed names and no channels.
 */
#include "framework/processor/TaJuceChannelUser.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
// Expected values for one routing number; an empty short and long name marks a number with no
// layout.
struct RoutingCase
{
    int routing;
    int numChannels;
    const char* shortName;
    const char* longName;
};

// Every layout with its name as users see it; the long names list the speakers
// in channel order with the names each layout's host uses.
const RoutingCase routingCases[] = {
    { 0, 6, "Film", "Film: L,C,R,Ls,Rs,LFE" },
    { 1, 6, "ITU", "ITU: L,R,C,LFE,Ls,Rs" },
    { 2, 6, "DTS", "DTS: L,R,Ls,Rs,C,LFE" },
    { 3, 8, "DTS1", "DTS1: L,C,R,Lss,Rss,Lsr,Rsr,LFE" },
    { 4, 8, "DTS2", "DTS2: L,R,C,LFE,Ls,Rs,Lsr,Rsr" },
    { 5, 8, "Dolby1", "Dolby1: L,C,R,Ls,Rs,Lb,Rb,LFE" },
    { 6, 8, "Dolby2", "Dolby2: L,R,C,LFE,Ls,Rs,Lb,Rb" },
    { 7, 8, "SDDS1", "SDDS1: L,Lc,C,Rc,R,Ls,Rs,LFE" },
    { 8, 8, "SDDS2", "SDDS2: L,R,C,LFE,Ls,Rs,Lc,Rc" },
    { 9, 8, "NM", "NM: L,R,C,LFE,Ls,Rs,Sl,Sr" },
    { 10, 8, "LPX 7.1", "LPX 7.1: L,R,Ls,Rs,Lm,Rm,C,LFE" },
    { 11, 8, "", "" },
    { 12, 8, "", "" },
    { 13, 8, "PT 5.1.2", "ProTools 5.1.2: L,C,R,Lss,Rss,Lts,Rts,LFE" },
    { 14, 8, "LR 5.1.2", "LR 5.1.2: L,R,C,LFE,Ls,Rs,Lts,Rts" },
    { 15, 10, "PT 7.1.2", "ProTools 7.1.2: L,C,R,Lss,Rss,Lsr,Rsr,LFE,Lts,Rts" },
    { 16, 10, "LR 7.1.2", "LR 7.1.2: L,R,C,LFE,Ls,Rs,Lsr,Rsr,Lts,Rts" },
    { 17, 10, "PT 5.1.4", "ProTools 5.1.4: L,C,R,Lss,Rss,LFE,Tfl,Tfr,Trl,Trr" },
    { 18, 10, "LR 5.1.4", "LR 5.1.4: L,R,C,LFE,Ls,Rs,Tfl,Tfr,Trl,Trr" },
    { 19, 10, "NM 7.1.2", "NM 7.1.2: L,R,C,LFE,Ls,Rs,Sl,Sr,Tsl,Tsr" },
    { 20, 10, "LPX 7.1.2", "LPX 7.1.2: L,R,Ls,Rs,Lm,Rm,C,LFE,Ltm,Rtm" },
    { 21, 10, "", "" },
    { 22, 10, "", "" },
    { 23, 7, "6.1", "6.1: L,R,C,LFE,Ls,Rs,S" },
    { 24, 12, "PT 7.1.4", "ProTools 7.1.4: L,C,R,Lss,Rss,Lsr,Rsr,LFE,Tfl,Tfr,Trl,Trr" },
    { 25, 12, "LR 7.1.4", "LR 7.1.4: L,R,C,LFE,Ls,Rs,Lsr,Rsr,Tfl,Tfr,Trl,Trr" },
    { 26, 12, "LPX 7.1.4", "LPX 7.1.4: L,R,Ls,Rs,Lm,Rm,C,LFE,Lt,Rt,Lts,Rts" },
    { 27, 12, "NM 7.1.4", "NM 7.1.4: L,R,C,LFE,Ls,Rs,Sl,Sr,Tfl,Tfr,Trl,Trr" },
    { 28, 12, "", "" },
    { 29, 12, "", "" },
    { 30, 12, "", "" },
    { 31, 4, "1st Ambi", "1st Order Ambisonic: W,Y,Z,X" },
    { 32, 9, "2nd Ambi", "2nd Order Ambisonic: W,Y,Z,X,V,T,R,S,U" },
    { 33, 16, "3rd Ambi", "3rd Order Ambisonic: W,Y,Z,X,V,T,R,S,U,Q,O,M,K,L,N,P" },
    { 34, 0, "", "" },
    { 35, 0, "", "" },
    { 36, 0, "", "" },
    { 37, 3, "LCR", "LCR: L,C,R" },
    { 38, 4, "3.1", "3.1: L,C,R,LFE" },
    { 39, 4, "4.0", "4.0: L,R,Ls,Rs" },
    { 40, 5, "4.1", "4.1: L,R,Ls,Rs,LFE" },
    { 41, 5, "5.0", "5.0: L,R,C,Ls,Rs" },
    { 42, 6, "6.0", "6.0: L,C,R,Ls,S,Rs" },
    { 43, 6, "6.0 Music", "6.0 Music: L,R,Ls,Rs,Lsr,Rsr" },
    { 44, 7, "6.1", "6.1: L,C,R,Ls,S,Rs,LFE" },
    { 45, 7, "6.1 Music", "6.1 Music: L,R,Ls,Rs,Lsr,Rsr,LFE" },
    { 46, 7, "7.0", "7.0: L,C,R,Lss,Rss,Lsr,Rsr" },
    { 47, 5, "2.1.2", "2.1.2: L,R,LFE,Lts,Rts" },
    { 48, 9, "7.0.2", "7.0.2: L,C,R,Ls,Rs,Lsr,Rsr,Lts,Rts" },
    { 49, 4, "LCRS", "LCRS: L,C,R,S" },
    { 50, 5, "5.0 Film", "5.0 Film: L,C,R,Ls,Rs" },
    { 51, 7, "7.0 SDDS", "7.0 SDDS: L,Lc,C,Rc,R,Ls,Rs" },
    { 52, 2, "Stereo", "Stereo: L,R" },
    { 53, 3, "LRC", "LRC: L,R,C" },
    { 54, 1, "Mono", "Mono: C" },
};
}

TEST(TaJuceChannelUser, NamesAndChannelCountsOfEveryLayout)
{
    // The table must have one row per routing, so a layout added to the class without a row here
    // fails at this check.
    ASSERT_EQ(std::size(routingCases), (size_t) TaJuceChannelUser::numRoutings);

    for (const auto& c : routingCases)
    {
        SCOPED_TRACE(c.routing);
        // Unused numbers still report a count, 8 for routing 11 and 0 for 34 to 36, and the test
        // pins both.
        EXPECT_EQ(TaJuceChannelUser::getNumChansForRouting(c.routing), c.numChannels);
        EXPECT_EQ(TaJuceChannelUser::getRoutingName(c.routing, false), juce::String(c.shortName));
        EXPECT_EQ(TaJuceChannelUser::getRoutingName(c.routing, true), juce::String(c.longName));
    }
}

TEST(TaJuceChannelUser, RowsEndAfterTheirChannelCount)
{
    // A row must list exactly its channel count of speakers: the names above
    // would not show a missing or extra speaker beyond the count.
    for (int r = 0; r < TaJuceChannelUser::numRoutings; ++r)
    {
        SCOPED_TRACE(r);
        // A layout counts as defined when its short name is non-empty, not when its channel count
        // is above zero.
        const bool defined = TaJuceChannelUser::getRoutingName(r, false).isNotEmpty();
        const int count = TaJuceChannelUser::getNumChansForRouting(r);

        for (int i = 0; i < TaJuceChannelUser::maxChannelsPerRouting; ++i)
        {
            // Valid codes run from 0 to numChannelCodes - 1 and -1 fills every place after them;
            // for Stereo, routing 52, places 0 and 1 hold codes and every place from 2 on holds
            // -1. Undefined rows such as 11 hold -1 throughout despite their count of 8.
            const int code = TaJuceChannelUser::s_Routings[r][i];
            if (defined && i < count)
                EXPECT_TRUE(code >= 0 && code < TaJuceChannelUser::numChannelCodes) << "place " << i;
            else
                EXPECT_EQ(code, -1) << "place " << i;
        }
    }
}

TEST(TaJuceChannelUser, CodesOutsideTheTableHaveSpecialNamesAndNoChannels)
{
    struct Case
    {
        int routing;
        const char* name;
    };
    // Only 99 and 100 have names of their own; every other number outside 0 to 54, including the
    // extremes of int, is unknown in both the short and long forms.
    const Case cases[] = {
        { 99, "Auto" }, { 100, "Unset" }, { 55, "<unknown>" }, { 98, "<unknown>" },
        { 101, "<unknown>" }, { -1, "<unknown>" }, { 1000, "<unknown>" }, { INT_MIN, "<unknown>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.routing);
        EXPECT_EQ(TaJuceChannelUser::getRoutingName(c.routing, false), juce::String(c.name));
        EXPECT_EQ(TaJuceChannelUser::getRoutingName(c.routing, true), juce::String(c.name));
        EXPECT_EQ(TaJuceChannelUser::getNumChansForRouting(c.routing), 0);
    }
}

TEST(TaJuceChannelUser, ChannelNamesOutsideTheCodesAndLayouts)
{
    // Codes outside the valid range are named X, checked here with routing 0.
    EXPECT_EQ(TaJuceChannelUser::getChannelString(-1, 0), "X");
    EXPECT_EQ(TaJuceChannelUser::getChannelString(33, 0), "X");
    EXPECT_EQ(TaJuceChannelUser::getChannelString(INT_MAX, 0), "X");

    // Layouts past 27, Auto and out-of-range codes use the plain names.
    for (int routing : { 28, 48, 99, 100, -5, 5000 })
    {
        SCOPED_TRACE(routing);
        // Each of these four codes must give its plain name for all six routings, both a number
        // with a layout (48) and numbers without one.
        EXPECT_EQ(TaJuceChannelUser::getChannelString(TaJuceChannelUser::channelLs, routing), "Ls");
        EXPECT_EQ(TaJuceChannelUser::getChannelString(TaJuceChannelUser::channelLsr, routing), "Lsr");
        EXPECT_EQ(TaJuceChannelUser::getChannelString(TaJuceChannelUser::channelLts, routing), "Lts");
        EXPECT_EQ(TaJuceChannelUser::getChannelString(TaJuceChannelUser::channelTrr, routing), "Trr");
    }
}

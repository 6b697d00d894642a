/*
 * Holds the constant speaker tables of every routing and builds from them the names shown to
 * users. s_Routings gives each routing's speaker code (an EChannel) per channel, and
 * s_RoutingNumChannels gives how many of those places are used. getChannelString turns a code into
 * a name, which for routings 0..27 can depend on the layout. getRoutingName serves short and long
 * names from tables built on its first call from fullRoutingNames, the speaker tables and
 * getChannelString. Nothing changes after that build.
 */
#include "framework/processor/TaJuceChannelUser.h"

// Seventeen -1 entries, one full row of maxChannelsPerRouting, so a reserved code has no speakers
// at all.
#define TA_ROUTING_UNUSED -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1

// Row r lists the speaker code of channel 0, 1, 2 and so on of routing r, padded with -1. For
// example, row 0 is 0,2,1,4,5,3, which reads L,C,R,Ls,Rs,LFE. Row order is the code order kept in
// the routing parameters, so rows must not move, and a new layout also needs its entries in
// s_RoutingNumChannels and fullRoutingNames.
const juce::int32 TaJuceChannelUser::s_Routings[numRoutings][maxChannelsPerRouting] = {
    /*  0 Film      */ { 0, 2, 1, 4, 5, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /*  1 ITU       */ { 0, 1, 2, 3, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /*  2 DTS       */ { 0, 1, 4, 5, 2, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /*  3 DTS1      */ { 0, 2, 1, 15, 16, 6, 7, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /*  4 DTS2      */ { 0, 1, 2, 3, 4, 5, 6, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /*  5 Dolby1    */ { 0, 2, 1, 4, 5, 6, 7, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /*  6 Dolby2    */ { 0, 1, 2, 3, 4, 5, 6, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /*  7 SDDS1     */ { 0, 13, 2, 14, 1, 4, 5, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /*  8 SDDS2     */ { 0, 1, 2, 3, 4, 5, 13, 14, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /*  9 NM        */ { 0, 1, 2, 3, 6, 7, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 10 LPX 7.1   */ { 0, 1, 6, 7, 4, 5, 2, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 11           */ { TA_ROUTING_UNUSED },
    /* 12           */ { TA_ROUTING_UNUSED },
    /* 13 PT 5.1.2  */ { 0, 2, 1, 15, 16, 8, 9, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 14 LR 5.1.2  */ { 0, 1, 2, 3, 4, 5, 8, 9, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 15 PT 7.1.2  */ { 0, 2, 1, 15, 16, 6, 7, 3, 8, 9, -1, -1, -1, -1, -1, -1, -1 },
    /* 16 LR 7.1.2  */ { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, -1, -1, -1, -1, -1, -1 },
    /* 17 PT 5.1.4  */ { 0, 2, 1, 15, 16, 3, 8, 9, 10, 11, -1, -1, -1, -1, -1, -1, -1 },
    /* 18 LR 5.1.4  */ { 0, 1, 2, 3, 4, 5, 8, 9, 10, 11, -1, -1, -1, -1, -1, -1, -1 },
    /* 19 NM 7.1.2  */ { 0, 1, 2, 3, 6, 7, 4, 5, 8, 9, -1, -1, -1, -1, -1, -1, -1 },
    /* 20 LPX 7.1.2 */ { 0, 1, 6, 7, 4, 5, 2, 3, 8, 9, -1, -1, -1, -1, -1, -1, -1 },
    /* 21           */ { TA_ROUTING_UNUSED },
    /* 22           */ { TA_ROUTING_UNUSED },
    /* 23 6.1       */ { 0, 1, 2, 3, 4, 5, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 24 PT 7.1.4  */ { 0, 2, 1, 15, 16, 6, 7, 3, 8, 9, 10, 11, -1, -1, -1, -1, -1 },
    /* 25 LR 7.1.4  */ { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1, -1, -1, -1, -1 },
    /* 26 LPX 7.1.4 */ { 0, 1, 6, 7, 4, 5, 2, 3, 8, 9, 10, 11, -1, -1, -1, -1, -1 },
    /* 27 NM 7.1.4  */ { 0, 1, 2, 3, 6, 7, 4, 5, 8, 9, 10, 11, -1, -1, -1, -1, -1 },
    /* 28           */ { TA_ROUTING_UNUSED },
    /* 29           */ { TA_ROUTING_UNUSED },
    /* 30           */ { TA_ROUTING_UNUSED },
    /* 31 1st Ambi  */ { 17, 18, 19, 20, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 32 2nd Ambi  */ { 17, 18, 19, 20, 21, 22, 23, 24, 25, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 33 3rd Ambi  */ { 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, -1 },
    /* 34           */ { TA_ROUTING_UNUSED },
    /* 35           */ { TA_ROUTING_UNUSED },
    /* 36           */ { TA_ROUTING_UNUSED },
    /* 37 LCR       */ { 0, 2, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 38 3.1       */ { 0, 2, 1, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 39 4.0       */ { 0, 1, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 40 4.1       */ { 0, 1, 4, 5, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 41 5.0       */ { 0, 1, 2, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 42 6.0       */ { 0, 2, 1, 4, 12, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 43 6.0 Music */ { 0, 1, 4, 5, 6, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 44 6.1       */ { 0, 2, 1, 4, 12, 5, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 45 6.1 Music */ { 0, 1, 4, 5, 6, 7, 3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 46 7.0       */ { 0, 2, 1, 15, 16, 6, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 47 2.1.2     */ { 0, 1, 3, 8, 9, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 48 7.0.2     */ { 0, 2, 1, 4, 5, 6, 7, 8, 9, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 49 LCRS      */ { 0, 2, 1, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 50 5.0 Film  */ { 0, 2, 1, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 51 7.0 SDDS  */ { 0, 13, 2, 14, 1, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 52 Stereo    */ { 0, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 53 LRC       */ { 0, 1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
    /* 54 Mono      */ { 2, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 },
};

#undef TA_ROUTING_UNUSED

// Used places per row of s_Routings. getNumChansForRouting returns these, and the long-name
// builder reads only this many places of a row, so a count larger than the row's real speakers
// would add -1 places that show as empty names.
const juce::int32 TaJuceChannelUser::s_RoutingNumChannels[numRoutings] = {
    6, 6, 6, 8, 8, 8, 8, 8, 8, 8,       //  0 ..  9
    8, 8, 8, 8, 8, 10, 10, 10, 10, 10,  // 10 .. 19
    10, 10, 10, 7, 12, 12, 12, 12, 12, 12, // 20 .. 29
    12, 4, 9, 16, 0, 0, 0, 3, 4, 4,     // 30 .. 39
    5, 5, 6, 6, 7, 7, 7, 5, 9, 4,       // 40 .. 49
    5, 7, 2, 3, 1                       // 50 .. 54
};

namespace
{
// Indexed by EChannel code, these are the names used when no routing overrides one. The ambisonic
// components from 17 on reuse single letters such as "L", "R" and "S", so a name alone does not
// tell a speaker from a component.
const char* const channelNames[TaJuceChannelUser::numChannelCodes] = {
    "L", "R", "C", "LFE", "Ls", "Rs", "Lsr", "Rsr", "Lts", "Rts", "Trl", "Trr", "S", "Lc", "Rc", "Lss", "Rss",
    "W", "Y", "Z", "X", "V", "T", "R", "S", "U", "Q", "O", "M", "K", "L", "N", "P"
};

// Top speakers of routings 17..27 are named after the host that uses the layout.
const char* const topLeftNames[]  = { "Tfl", "Tfl", "Tsl", "Ltm", "Lts", "Lts", "Lts", "Tfl", "Tfl", "Lt", "Tfl" };
// The index is routing minus 17, read only by getChannelString for routings 17..27. Both arrays
// need one entry per routing in that range, eleven each.
const char* const topRightNames[] = { "Tfr", "Tfr", "Tsr", "Rtm", "Rts", "Rts", "Rts", "Tfr", "Tfr", "Rt", "Tfr" };

// The full names; the first call replaces some by a shorter display form after
// the long names (which keep the full form) have been built.
const char* const fullRoutingNames[TaJuceChannelUser::numRoutings] = {
    "Film", "ITU", "DTS", "DTS1", "DTS2", "Dolby1", "Dolby2", "SDDS1", "SDDS2", "NM",
    "LPX 7.1", "", "", "ProTools 5.1.2", "LR 5.1.2", "ProTools 7.1.2", "LR 7.1.2", "ProTools 5.1.4", "LR 5.1.4", "NM 7.1.2",
    "LPX 7.1.2", "", "", "6.1", "ProTools 7.1.4", "LR 7.1.4", "LPX 7.1.4", "NM 7.1.4", "", "",
    "", "1st Order Ambisonic", "2nd Order Ambisonic", "3rd Order Ambisonic", "", "", "", "LCR", "3.1", "4.0",
    "4.1", "5.0", "6.0", "6.0 Music", "6.1", "6.1 Music", "7.0", "2.1.2", "7.0.2", "LCRS",
    "5.0 Film", "7.0 SDDS", "Stereo", "LRC", "Mono"
};

// Pairs a routing code with the shorter name that replaces its full name in the short-name table
// only.
struct ShortForm
{
    int routing;
    const char* name;
};

// Routings not listed here show the same text in short form as in fullRoutingNames.
const ShortForm shortForms[] = {
    { 13, "PT 5.1.2" }, { 15, "PT 7.1.2" }, { 17, "PT 5.1.4" }, { 24, "PT 7.1.4" },
    { 31, "1st Ambi" }, { 32, "2nd Ambi" }, { 33, "3rd Ambi" }
};

// A linear search over a few items. The value -1, which getChannelString uses for routings above
// 27, is in none of the lists it is given, so it falls through to false.
bool isOneOf(int value, std::initializer_list<int> set)
{
    for (int v : set)
        if (v == value)
            return true;
    return false;
}

// Built once by getRoutingNameTables. shortNames starts as fullRoutingNames and then takes the
// shortForms, while longNames appends the speaker list to the full name.
struct RoutingNameTables
{
    // Both hold numRoutings entries indexed by routing code and are empty for reserved codes,
    // which is what getRoutingName returns for those.
    juce::StringArray shortNames, longNames;

    RoutingNameTables()
    {
        for (int r = 0; r < TaJuceChannelUser::numRoutings; ++r)
        {
            const juce::String fullName(fullRoutingNames[r]);
            shortNames.add(fullName);

            if (fullName.isEmpty())
            {
                longNames.add({});
                continue;
            }

            juce::StringArray speakers;
            // Bounded by both the row's count and the row width, so a count above 17 cannot read
            // past the row.
            for (int i = 0; i < TaJuceChannelUser::s_RoutingNumChannels[r] && i < TaJuceChannelUser::maxChannelsPerRouting; ++i)
            {
                const int code = TaJuceChannelUser::s_Routings[r][i];
                // Speaker names are asked for with this routing, so the long name of routing 10
                // reads "Lm" for code 4, where routing 1 reads "Ls".
                speakers.add(code < 0 ? juce::String() : TaJuceChannelUser::getChannelString(code, r));
            }
            // For routing 0 this gives "Film: L,C,R,Ls,Rs,LFE", and routing 52 gives "Stereo:
            // L,R".
            longNames.add(fullName + ": " + speakers.joinIntoString(","));
        }

        // Runs after the loop, once every routing has its entry, so set() finds its index in
        // place; the long names keep the full text.
        for (const auto& form : shortForms)
            shortNames.set(form.routing, form.name);
    }
};

// The constructor reaches getChannelString, which reads only constant tables, so building the
// names never calls back into this function.
const RoutingNameTables& getRoutingNameTables()
{
    // Built once per process; C++ makes the first initialisation thread-safe.
    static const RoutingNameTables tables;
    return tables;
}
}

// Anything outside 0..54, including Auto (99) and Unset (100), gives 0. Reserved codes inside the
// range give their table value.
int TaJuceChannelUser::getNumChansForRouting(int routing)
{
    if (routing < 0 || routing >= numRoutings)
        return 0;
    return s_RoutingNumChannels[routing];
}

// Codes outside 0..32 give "X". Only side, rear and top speakers change name with the routing;
// every other code takes its channelNames entry.
juce::String TaJuceChannelUser::getChannelString(int channel, int routing)
{
    if (channel < 0 || channel >= numChannelCodes)
        return "X";

    // Layouts above 27 use the plain names.
    const int r = (routing >= 0 && routing <= routingNM_7_1_4) ? routing : -1;

    switch (channel)
    {
        case channelLs:
            // For example, channelLs gives "Lm" in routings 10, 20 and 26, "Sl" in 9, 19 and 27,
            // and "Ls" everywhere else.
            if (isOneOf(r, { 10, 20, 26 })) return "Lm";
            if (isOneOf(r, { 9, 19, 27 }))  return "Sl";
            return "Ls";
        case channelRs:
            if (isOneOf(r, { 10, 20, 26 })) return "Rm";
            if (isOneOf(r, { 9, 19, 27 }))  return "Sr";
            return "Rs";
        case channelLsr:
            if (isOneOf(r, { 9, 10, 19, 20, 26, 27 })) return "Ls";
            if (isOneOf(r, { 5, 6 }))                  return "Lb";
            return "Lsr";
        case channelRsr:
            if (isOneOf(r, { 9, 10, 19, 20, 26, 27 })) return "Rs";
            if (isOneOf(r, { 5, 6 }))                  return "Rb";
            return "Rsr";
        case channelLts:
            // r is at most 27 here, so r - 17 stays within the eleven entries. Routing 24 gives
            // topLeftNames[7], "Tfl".
            if (r >= 17) return topLeftNames[r - 17];
            return "Lts";
        case channelRts:
            if (r >= 17) return topRightNames[r - 17];
            return "Rts";
        case channelTrl:
            return isOneOf(r, { 10, 20, 26 }) ? "Lts" : "Trl";
        case channelTrr:
            return isOneOf(r, { 10, 20, 26 }) ? "Rts" : "Trr";
        default:
            return channelNames[channel];
    }
}

juce::String TaJuceChannelUser::getRoutingName(int routing, bool longName)
{
    // Auto and Unset are checked before the range test because both lie above numRoutings and
    // would otherwise read "<unknown>".
    if (routing == routingUnset)
        return "Unset";
    if (routing == routingAuto)
        return "Auto";
    if (routing < 0 || routing >= numRoutings)
        return "<unknown>";

    const auto& tables = getRoutingNameTables();
    // The first call builds both tables; later calls only index them.
    return longName ? tables.longNames[routing] : tables.shortNames[routing];
}

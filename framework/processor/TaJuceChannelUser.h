#pragma once

#include <JuceHeader.h>

// Mix-in that names multichannel layouts ("routings") and their speakers, so
// that processors, editors and drawing classes label channels the same way.
// It holds no state: every operation is static and the tables are constant.
class TaJuceChannelUser
{
public:
    // Channel layout codes as stored in the routing parameters (n/1000).
    // 11, 12, 21, 22, 28..30 and 34..36 are reserved and have no name.
    enum ERouting
    {
        routingFilm = 0,
        routingITU = 1,
        routingDTS = 2,
        routingDTS1 = 3,
        routingDTS2 = 4,
        routingDolby1 = 5,
        routingDolby2 = 6,
        routingSDDS1 = 7,
        routingSDDS2 = 8,
        routingNM = 9,
        routingLPX_7_1 = 10,
        routingPT_5_1_2 = 13,
        routingLR_5_1_2 = 14,
        routingPT_7_1_2 = 15,
        routingLR_7_1_2 = 16,
        routingPT_5_1_4 = 17,
        routingLR_5_1_4 = 18,
        routingNM_7_1_2 = 19,
        routingLPX_7_1_2 = 20,
        routing6_1_ITU = 23,
        routingPT_7_1_4 = 24,
        routingLR_7_1_4 = 25,
        routingLPX_7_1_4 = 26,
        routingNM_7_1_4 = 27,
        routingAmbisonic1 = 31,
        routingAmbisonic2 = 32,
        routingAmbisonic3 = 33,
        routingLCR = 37,
        routing3_1 = 38,
        routing4_0 = 39,
        routing4_1 = 40,
        routing5_0 = 41,
        routing6_0 = 42,
        routing6_0_Music = 43,
        routing6_1 = 44,
        routing6_1_Music = 45,
        routing7_0 = 46,
        routing2_1_2 = 47,
        routing7_0_2 = 48,
        routingLCRS = 49,
        routing5_0_Film = 50,
        routing7_0_SDDS = 51,
        routingStereo = 52,
        routingLRC = 53,
        routingMono = 54,
        numRoutings = 55,     // size of the tables, not a layout
        routingAuto = 99,     // follow the plug-in format and the host
        routingUnset = 100    // no choice made
    };

    // Speaker codes; 17..32 are the ambisonic components.
    enum EChannel
    {
        channelNone = -1,     // fills the unused places of a routing row
        channelL = 0,
        channelR,
        channelC,
        channelLFE,
        channelLs,
        channelRs,
        channelLsr,
        channelRsr,
        channelLts,
        channelRts,
        channelTrl,
        channelTrr,
        channelS,
        channelLc,
        channelRc,
        channelLss,
        channelRss,
        channelAmbiW,
        channelAmbiY,
        channelAmbiZ,
        channelAmbiX,
        channelAmbiV,
        channelAmbiT,
        channelAmbiR,
        channelAmbiS,
        channelAmbiU,
        channelAmbiQ,
        channelAmbiO,
        channelAmbiM,
        channelAmbiK,
        channelAmbiL,
        channelAmbiN,
        channelAmbiP,
        numChannelCodes
    };

    static constexpr int maxChannelsPerRouting = 17;

    // Speaker codes of every routing in channel order, channelNone after the last.
    static const juce::int32 s_Routings[numRoutings][maxChannelsPerRouting];

    // Channel count of every routing (reserved codes keep the count of their group).
    static const juce::int32 s_RoutingNumChannels[numRoutings];

    // Channel count of a routing; 0 for Auto, Unset and anything outside the table.
    static int getNumChansForRouting(int routing);

    // Speaker name of a channel code; some names depend on the routing
    // (side and top speakers are named differently by different hosts).
    static juce::String getChannelString(int channel, int routing);

    // Short ("PT 5.1.2") or long ("ProTools 5.1.2: L,C,R,...") name of a routing;
    // "Auto", "Unset", empty for reserved codes, "<unknown>" for anything else.
    static juce::String getRoutingName(int routing, bool longName);
};

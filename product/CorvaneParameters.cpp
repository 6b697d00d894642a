/*
 * Holds the one table that gives each parameter its id, display name and step count, kept in index
 * order, with a lookup by index.
 */
#include "product/CorvaneParameters.h"

namespace CorvaneParam
{
// kContinuous marks a parameter with no step count; 2 is an on/off switch, and MyGroupID and
// GroupReference take 16 and 3 steps.
const Entry kTable[] = {
    { Routing, "Routing", "Channel Routing", kContinuous },
    { TimecodeFramerate, "TimecodeFramerate", "Timecode Frame Rate", kContinuous },
    { ParamMapVersion, "ParamMapVersion", "Mapped Param Version", kContinuous },
    { Bypass, "Bypass", "Bypass", 2 },
    { BypassL, "BypassL", "Bypass Left", 2 },
    { BypassR, "BypassR", "Bypass Right", 2 },
    { DelayAmountL, "DelayAmountL", "Delay Slider 1", kContinuous },
    { DelayAmountR, "DelayAmountR", "Delay Slider 2", kContinuous },
    { PolarityL, "PolarityL", "Channel 1 Polarity", 2 },
    { PolarityR, "PolarityR", "Channel 2 Polarity", 2 },

    { RoutingDefault, "RoutingDefault", "Default Channel Routing", kContinuous },
    { RoutingDefault_7_1, "RoutingDefault_7_1", "Default Channel Routing 7.1", kContinuous },
    { RoutingDefault_7_1_2, "RoutingDefault_7_1_2", "Default Channel Routing 7.1.2", kContinuous },
    { RoutingDefault_7_1_4, "RoutingDefault_7_1_4", "Default Channel Routing 7.1.4", kContinuous },
    { TimecodeFramerateDefault, "TimecodeFramerateDefault", "Default Timecode Frame Rate", kContinuous },
    { PersistentParamMapVersion, "PersistentParamMapVersion", "Mapped Persistent Param Version", kContinuous },
    { ExportSupport, "ExportSupport", "Export Support", kContinuous },
    { TimecodeSupport, "TimecodeSupport", "Timecode Support", kContinuous },
    { AutomationOverride, "AutomationOverride", "override automation", kContinuous },

    { ShowBaseMenu, "ShowBaseMenu", "Show Menu", kContinuous },
    { Undo, "Undo", "Undo", kContinuous },
    { Redo, "Redo", "Redo", kContinuous },
    { AB, "AB", "A/B", kContinuous },
    { AtoB, "AtoB", "A to B", kContinuous },
    { PresetNext, "PresetNext", "Next Preset", kContinuous },
    { PresetPrev, "PresetPrev", "Previous Preset", kContinuous },
    { ShowProfiling, "ShowProfiling", "Profiling", kContinuous },
    { ResetToPreset, "ResetToPreset", "Reset To Preset", kContinuous },
    { CalculateAlignment, "CalculateAlignment", "Start Align", 2 },
    { CancelAlignment, "CancelAlignment", "Cancel Align", 2 },
    { MyGroupID, "MyGroupID", "Instance Group Number", 16 },
    { GroupReference, "GroupReference", "Group Reference Channel", 3 },
};

// The count is taken from the array itself, so it follows the rows as written.
const int kTableSize = (int) (sizeof(kTable) / sizeof(kTable[0]));

// Scans the table in order and returns the first row whose index matches, or nullptr for an index
// with no row; callers then fall back to an empty name or kContinuous.
const Entry* findEntry(int index)
{
    for (const auto& entry : kTable)
        if (entry.index == index)
            return &entry;
    return nullptr;
}
}

#pragma once

#include <JuceHeader.h>

// The product's parameters: 0..9 normal (per program, seen by the host),
// 9000..9008 persistent (per user), 9100..9113 transient (never saved).
namespace CorvaneParam
{
enum Index
{
    Routing = 0,
    TimecodeFramerate = 1,
    ParamMapVersion = 2,
    Bypass = 3,
    BypassL = 4,
    BypassR = 5,
    DelayAmountL = 6,
    DelayAmountR = 7,
    PolarityL = 8,
    PolarityR = 9,

    RoutingDefault = 9000,
    RoutingDefault_7_1 = 9001,
    RoutingDefault_7_1_2 = 9002,
    RoutingDefault_7_1_4 = 9003,
    TimecodeFramerateDefault = 9004,
    PersistentParamMapVersion = 9005,
    ExportSupport = 9006,
    TimecodeSupport = 9007,
    AutomationOverride = 9008,

    ShowBaseMenu = 9100,
    Undo = 9101,
    Redo = 9102,
    AB = 9103,
    AtoB = 9104,
    PresetNext = 9105,
    PresetPrev = 9106,
    ShowProfiling = 9108,
    ResetToPreset = 9109,
    CalculateAlignment = 9110,
    CancelAlignment = 9111,
    MyGroupID = 9112,
    GroupReference = 9113,
};

constexpr int kNumNormal = 10;
constexpr int kNumPersistent = 9;
constexpr int kNumTransient = 14;

// Delays travel as samples / 240000.
constexpr float kMaxDelaySamples = 240000.0f;

constexpr int kContinuous = 0x7fffffff;

struct Entry
{
    int index;
    const char* id;
    const char* name;
    int steps;
};

// The table in index order; initial values are given at registration.
const Entry* findEntry(int index);
extern const Entry kTable[];
extern const int kTableSize;
}

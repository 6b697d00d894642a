#pragma once

#include "framework/processor/TaJuceChannelUser.h"

// Chooses the channel layout of an instance from its channel count, the user's
// choice, the per-user defaults, the plug-in format and the host. Everything
// comes in as plain values so the processor can ask from any thread without
// this class knowing the processor.
class TaJuceRoutingChooser
{
public:
    using ERouting = TaJuceChannelUser::ERouting;

    // The hosts whose channel order differs from the format's usual one.
    enum EHost
    {
        hostOther = 0,
        hostLogic,
        hostCubaseOrNuendo
    };

    // Where the instance runs.
    struct Context
    {
        juce::AudioProcessor::WrapperType eWrapperType = juce::AudioProcessor::wrapperType_Undefined;
        EHost eHost = hostOther;
        // The first input bus currently has JUCE's 7.1 SDDS layout (only asked for AAX).
        bool bFirstInputIs7point1SDDS = false;
    };

    // Normalised values of the per-user routing defaults (100 "Unset" is 0.1).
    struct StoredDefaults
    {
        float fRoutingDefault = 0.1f;
        float fRoutingDefault_7_1 = 0.1f;
        float fRoutingDefault_7_1_2 = 0.1f;
    };

    static EHost getHostKind(const juce::PluginHostType& host);

    // A parameter value as a code: integer part of value x 1000 + 0.5, at most 1000.
    static int paramValueToCode(float value);

    // A code as the normalised parameter value (code / 1000, at most 1).
    static float codeToParamValue(int code);

    // The host's own channel order for a channel count; Unset past 12 channels.
    static ERouting getRoutingForWrapper(int numChans, const Context& context);

    // What to use when the chosen layout does not fit the channel count.
    static ERouting getDefaultRoutingForNumChans(int numChans, const Context& context, const StoredDefaults& defaults);

    // The layout for numChans channels given the Routing parameter's value.
    // numChans is the real count: the caller resolves -1 to its own channel count.
    static ERouting getRouting(float routingParamValue, int numChans, const Context& context, const StoredDefaults& defaults);

    // True when the Routing parameter should be rewritten to the resolved layout;
    // newParamValue then holds the value to write. Auto is never rewritten.
    static bool needsRoutingWriteBack(float routingParamValue, int resolvedRouting, float& newParamValue);

private:
    static bool isAax(const Context& context);
};

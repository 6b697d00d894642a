/*
 * Maps the Routing parameter and the per-user defaults, each a normalised value whose code is
 * value x 1000, to a channel layout for a given channel count. getRouting is the entry point: Auto
 * takes the host's own order from getRoutingForWrapper, a chosen layout is kept only when its
 * channel count matches, and anything else goes to getDefaultRoutingForNumChans. That function
 * tries the stored default for 6, 8 or 10 channels before falling back to the format and host.
 * needsRoutingWriteBack then tells the caller whether to store the resolved code back into the
 * parameter.
 */
#include "framework/processor/TaJuceRoutingChooser.h"

using CU = TaJuceChannelUser;

// Nuendo shares Cubase's kind, so in VST3 both get the same 7.1.2 and 7.1.4 orders below.
TaJuceRoutingChooser::EHost TaJuceRoutingChooser::getHostKind(const juce::PluginHostType& host)
{
    if (host.isLogic())
        return hostLogic;
    if (host.isCubase() || host.isNuendo())
        return hostCubaseOrNuendo;
    return hostOther;
}

// Rounds to the nearest code. For example, 0.1f gives 100.5, which truncates to 100. A value of
// 1.0 or above gives 1000.
int TaJuceRoutingChooser::paramValueToCode(float value)
{
    return juce::jmin(1000, (int) (value * 1000.0f + 0.5f));
}

// Inverse of paramValueToCode for codes up to 1000: code 100 gives 0.1f, which rounds back to 100.
float TaJuceRoutingChooser::codeToParamValue(int code)
{
    return (float) juce::jmin(code, 1000) / 1000.0f;
}

bool TaJuceRoutingChooser::isAax(const Context& context)
{
    // Pro Tools' formats; the older one no longer exists in JUCE.
    return context.eWrapperType == juce::AudioProcessor::wrapperType_AAX;
}

TaJuceRoutingChooser::ERouting TaJuceRoutingChooser::getRoutingForWrapper(int numChans, const Context& context)
{
    const bool bAax = isAax(context);
    const bool bLogicAU = context.eWrapperType == juce::AudioProcessor::wrapperType_AudioUnit && context.eHost == hostLogic;
    const bool bSteinbergVST3 = context.eWrapperType == juce::AudioProcessor::wrapperType_VST3 && context.eHost == hostCubaseOrNuendo;

    // Zero channels are treated as mono here. Six channels follow the 5.1 order of the format:
    // Film for AAX, DTS for Logic's AU, and ITU elsewhere.
    switch (numChans)
    {
        case 0:
        case 1:  return CU::routingMono;
        case 2:  return CU::routingStereo;
        case 3:  return CU::routingLCR;
        case 4:  return CU::routing4_0;
        case 5:  return CU::routing5_0;
        case 6:
            if (bAax)     return CU::routingFilm;
            if (bLogicAU) return CU::routingDTS;
            return CU::routingITU;
        case 7:  return CU::routing7_0;
        // For eight channels, VST and VST3 share one order, and Logic's AU gets its own 7.1. AAX
        // uses SDDS only when the first input bus already has that layout. Any other format gets
        // DTS1.
        case 8:
            switch (context.eWrapperType)
            {
                case juce::AudioProcessor::wrapperType_VST:
                case juce::AudioProcessor::wrapperType_VST3:
                    return CU::routingNM;
                case juce::AudioProcessor::wrapperType_AudioUnit:
                    return context.eHost == hostLogic ? CU::routingLPX_7_1 : CU::routingDTS2;
                case juce::AudioProcessor::wrapperType_AAX:
                    return context.bFirstInputIs7point1SDDS ? CU::routingSDDS1 : CU::routingDTS1;
                default:
                    return CU::routingDTS1;
            }
        case 9:  return CU::routing7_0_2;
        // For 7.1.2 and 7.1.4 the checks run in the order AAX, Steinberg VST3, Logic AU. Eleven
        // channels get the 7.1.4 order as well.
        case 10:
            if (bAax)           return CU::routingPT_7_1_2;
            if (bSteinbergVST3) return CU::routingNM_7_1_2;
            if (bLogicAU)       return CU::routingLPX_7_1_2;
            return CU::routingLR_7_1_2;
        case 11:
        case 12:
            if (bAax)           return CU::routingPT_7_1_4;
            if (bSteinbergVST3) return CU::routingNM_7_1_4;
            if (bLogicAU)       return CU::routingLPX_7_1_4;
            return CU::routingLR_7_1_4;
        default:
            return CU::routingUnset;
    }
}

TaJuceRoutingChooser::ERouting TaJuceRoutingChooser::getDefaultRoutingForNumChans(int numChans, const Context& context,
                                                                                   const StoredDefaults& defaults)
{
    const bool bAax = isAax(context);
    const bool bLogicAU = context.eWrapperType == juce::AudioProcessor::wrapperType_AudioUnit && context.eHost == hostLogic;

    // Unlike getRoutingForWrapper, 0 channels give Unset, 4 channels give 3.1 rather than 4.0, and
    // Steinberg VST3 has no special case outside the 8-channel fallback.
    switch (numChans)
    {
        case 1:  return CU::routingMono;
        case 2:  return CU::routingStereo;
        case 3:  return CU::routingLCR;
        case 4:  return CU::routing3_1;
        case 5:  return CU::routing5_0;
        case 6:
        {
            // A stored default is used only when it is not Auto and has exactly six channels, so a
            // default that fits another count is ignored.
            const int stored = paramValueToCode(defaults.fRoutingDefault);
            if (stored != CU::routingAuto && CU::getNumChansForRouting(stored) == 6)
                return (ERouting) stored;
            if (bAax)     return CU::routingFilm;
            if (bLogicAU) return CU::routingDTS;
            return CU::routingITU;
        }
        case 7:  return CU::routing7_0;
        case 8:
        {
            const int stored = paramValueToCode(defaults.fRoutingDefault_7_1);
            if (stored != CU::routingAuto && CU::getNumChansForRouting(stored) == 8)
                return (ERouting) stored;
            return getRoutingForWrapper(8, context);
        }
        case 9:  return CU::routing7_0_2;
        case 10:
        {
            // For 10 channels an Unset default is also skipped explicitly before the channel count
            // is checked.
            const int stored = paramValueToCode(defaults.fRoutingDefault_7_1_2);
            if (stored != CU::routingAuto && stored != CU::routingUnset && CU::getNumChansForRouting(stored) == 10)
                return (ERouting) stored;
            if (bAax)     return CU::routingPT_7_1_2;
            if (bLogicAU) return CU::routingLPX_7_1_2;
            return CU::routingLR_7_1_2;
        }
        case 11:
        case 12:
            if (bAax)     return CU::routingPT_7_1_4;
            if (bLogicAU) return CU::routingLPX_7_1_4;
            return CU::routingLR_7_1_4;
        default:
            return CU::routingUnset;
    }
}

TaJuceRoutingChooser::ERouting TaJuceRoutingChooser::getRouting(float routingParamValue, int numChans, const Context& context,
                                                                const StoredDefaults& defaults)
{
    const int chosen = paramValueToCode(routingParamValue);

    if (chosen == CU::routingAuto)
        return getRoutingForWrapper(numChans, context);

    // Example: a stereo layout chosen on a 6-channel instance fails this count check and falls
    // through to the 6-channel default.
    if (CU::getNumChansForRouting(chosen) == numChans)
        return (ERouting) chosen;

    return getDefaultRoutingForNumChans(numChans, context, defaults);
}

bool TaJuceRoutingChooser::needsRoutingWriteBack(float routingParamValue, int resolvedRouting, float& newParamValue)
{
    const int stored = paramValueToCode(routingParamValue);
    // Auto is kept even when it resolved to a concrete layout. newParamValue is left untouched
    // whenever false is returned.
    if (stored == CU::routingAuto || stored == resolvedRouting)
        return false;

    newParamValue = codeToParamValue(resolvedRouting);
    return true;
}

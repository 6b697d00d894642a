/*
 * Registers each table parameter as normal, persistent or transient by its index band, gives the
 * host names, texts and parsed values for them, and says which are automatable, meta, undoable or
 * kept out of presets. Construction runs in a set order: parameters, constructorStart, the preset
 * setup, constructorEnd, which joins the registry, then defaults and programs. The timer runs
 * pending group work and, under the registry's instances lock, starts an alignment calculation
 * when one is needed and lets the coordinator apply finished results. Destruction leaves the
 * registry and stops a running calculator.
 */
#include "product/CorvaneProcessor.h"

#include "framework/processor/TaJucePresetFileBrowser.h"
#include "framework/processor/TaJuceTimecode.h"
#include "product/CorvaneEditor.h"
#include "product/CorvaneRegistry.h"

using namespace CorvaneParam;

namespace
{
// Initial value of each parameter at registration.
float initialValue(int index, int paramMapVersion, int persistentParamMapVersion)
{
    // Codes travel as n/1000, so 0.099f is code 99 and 0.1f code 100; the version parameters are
    // capped at 1000 so their value stays within 1.0, e.g. version 3 gives 0.003.
    switch (index)
    {
        case Routing: return 0.099f;               // routing 99, Auto
        case TimecodeFramerate: return 0.006f;     // frame rate 6
        case ParamMapVersion: return (float) juce::jmin(paramMapVersion, 1000) / 1000.0f;
        case RoutingDefault:
        case RoutingDefault_7_1:
        case RoutingDefault_7_1_2:
        case RoutingDefault_7_1_4: return 0.1f;    // routing 100, Unset
        case TimecodeFramerateDefault: return 0.006f;
        case PersistentParamMapVersion: return (float) juce::jmin(persistentParamMapVersion, 1000) / 1000.0f;
        default: return 0.0f;
    }
}

juce::String onOff(float value)
{
    // Any non-zero value reads On, so a value part-way between 0 and 1 shows On too.
    return value != 0.0f ? "On" : "Off";
}
}

CorvaneProcessor::CorvaneProcessor()
{
    m_bUsesPresetFiles = false;
    m_nNumNormalParams = kNumNormal;
    m_nNumPersistentParams = kNumPersistent;
    m_nNumTransientParams = kNumTransient;

    // The index decides the kind: below knPersistentParamBase a normal parameter registered by
    // display name, below knTransientParamBase a persistent one, otherwise a transient one, both
    // of these by id.
    for (int t = 0; t < kTableSize; ++t)
    {
        const auto& entry = kTable[t];
        const float initial = initialValue(entry.index, getParamMapVersion(), getPersistentParamMapVersion());
        if (entry.index < knPersistentParamBase)
            initNormalParam(entry.name, entry.index, initial);
        else if (entry.index < knTransientParamBase)
            initPersistentParam(entry.id, entry.index, initial);
        else
            initTransientParam(entry.id, entry.index, initial);
    }

    // constructorStart sets the change threshold, the preset setup switches to preset files, and
    // constructorEnd builds the per-channel objects and joins the registry; defaults and programs
    // come after all of that.
    constructorStart();
    initPresetsFromPresetStream();
    constructorEnd();

    initialiseDefaultsAndPrograms();
}

CorvaneProcessor::~CorvaneProcessor()
{
    // The editor is detached and the timer stopped first; destructorStart then removes the
    // instance from the registry and stops the calculator.
    detachEditor();
    stopTimer();
    destructorStart();
}

juce::AudioProcessorEditor* CorvaneProcessor::createEditor()
{
    // A new window shows every value once.
    for (int i = 0; i < getNumParameters(); ++i)
        getParam(i).changed = true;
    // Each band is walked from its own base index; setParamsChanged then flags the set as a whole.
    for (int i = 0; i < getNumPersitentParameters(); ++i)
        getParam(knPersistentParamBase + i).changed = true;
    for (int i = 0; i < getNumTransientParameters(); ++i)
        getParam(knTransientParamBase + i).changed = true;
    setParamsChanged(true);

    auto* editor = new CorvaneEditor(this);
    editor->init();
    return editor;
}

bool CorvaneProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    // Only mono to mono and stereo to stereo pass; mono in with stereo out fails the in == out
    // test.
    return in == out && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

//==============================================================================
const juce::String CorvaneProcessor::getParameterName(int index)
{
    const auto* entry = findEntry(index);
    // An index with no table row gets an empty name.
    return entry != nullptr ? entry->name : "";
}

juce::String CorvaneProcessor::getParameterIdName(int index)
{
    const auto* entry = findEntry(index);
    return entry != nullptr ? entry->id : "";
}

int CorvaneProcessor::getParameterIdFromName(juce::String id)
{
    for (int t = 0; t < kTableSize; ++t)
        if (kTable[t].index < knTransientParamBase && id == kTable[t].id)
            return kTable[t].index;
    return -1;
}

int CorvaneProcessor::getParameterNumSteps(int index)
{
    const auto* entry = findEntry(index);
    // An unknown index is reported as continuous.
    return entry != nullptr ? entry->steps : kContinuous;
}

const juce::String CorvaneProcessor::getParameterText(int index)
{
    return getParameterTextForValue(index, getParam(index).value);
}

juce::String CorvaneProcessor::getParameterTextForValue(int index, float v)
{
    switch (index)
    {
        case Routing: return TaJuceChannelUser::getRoutingName(getRouting(-1), false);
        case TimecodeFramerate:
        case TimecodeFramerateDefault: return getFrameRateName(getTimecodeFramerate());
        case RoutingDefault:
        case RoutingDefault_7_1:
        case RoutingDefault_7_1_2:
        case RoutingDefault_7_1_4: return TaJuceChannelUser::getRoutingName(paramValueToIntCapped(v), false);
        case TimecodeSupport: return s_arrstrTimecodeSupport[paramValueToIntCapped(v)];
        case ParamMapVersion: return juce::String(getParamMapVersion());
        case DelayAmountL:
        case DelayAmountR:
            // Whole samples, halves rounded to even.
            return juce::String((juce::int64) std::nearbyint(v * kMaxDelaySamples));
        case PersistentParamMapVersion: return "1";
        case MyGroupID:
        {
            auto& registry = CorvaneRegistry::get();
            // The name list lives in the registry shared by every instance, so it is read under
            // the registry's group-name lock.
            const juce::ScopedLock lock(registry.groupNameLock);
            return registry.groupTrackingStrArray[paramValueToIntCapped(v)];
        }
        case Bypass: case BypassL: case BypassR: case PolarityL: case PolarityR:
        case ExportSupport: case AutomationOverride:
        case ShowBaseMenu: case Undo: case Redo: case AB: case AtoB:
        case ShowProfiling: case ResetToPreset: case CalculateAlignment: case CancelAlignment:
        case GroupReference:
            return onOff(v);
        // Any other index shows its raw value to two decimals.
        default: return juce::String(v, 2);
    }
}

bool CorvaneProcessor::getParameterValueForText(int index, const juce::String& typed, float& value)
{
    // Surrounding spaces are ignored, and empty input is refused with value left untouched.
    const auto text = typed.trim();
    if (text.isEmpty())
        return false;

    // Codes travel as n/1000; a name is found among the texts the codes show.
    auto findCode = [&](int first, int last, auto nameOf) {
        // Tries each code from first to last inclusive and stops at the first name equal to the
        // text ignoring case; value is written only on a match.
        for (int code = first; code <= last; ++code)
            if (nameOf(code).equalsIgnoreCase(text))
            {
                value = (float) code / 1000.0f;
                return true;
            }
        return false;
    };
    // A pre-check before getDoubleValue: only digits, signs, points and exponent letters, with at
    // least one digit, so "-" or "e" alone are refused while "1e3" passes.
    auto isNumber = [&] { return text.containsOnly("0123456789.+-eE") && text.containsAnyOf("0123456789"); };

    switch (index)
    {
        case Routing:
            // Tried in order: the names getRoutingName gives with false, then with true, then the
            // special codes from routingAuto to routingUnset; a name found in an earlier pass
            // wins.
            return findCode(0, TaJuceChannelUser::numRoutings - 1, [](int r) { return TaJuceChannelUser::getRoutingName(r, false); })
                   || findCode(0, TaJuceChannelUser::numRoutings - 1, [](int r) { return TaJuceChannelUser::getRoutingName(r, true); })
                   || findCode(TaJuceChannelUser::routingAuto, TaJuceChannelUser::routingUnset,
                               [](int r) { return TaJuceChannelUser::getRoutingName(r, false); });
        case TimecodeFramerate:
            return findCode(0, numFrameRates - 1, [](int rate) { return getFrameRateName(rate); });
        case ParamMapVersion:
        {
            if (! isNumber())
                return false;
            const double version = text.getDoubleValue();
            // The negated range test also refuses NaN; e.g. 12.6 is stored as 13/1000.
            if (! (version >= 0.0 && version <= 1000.0))
                return false;
            value = (float) std::nearbyint(version) / 1000.0f;
            return true;
        }
        case DelayAmountL:
        case DelayAmountR:
        {
            // Whole samples, as the text shows them.
            if (! isNumber())
                return false;
            const double samples = text.getDoubleValue();
            // Non-finite results are refused; finite ones are rounded and clamped to 0..240000, so
            // "-5" stores 0 and "300000" stores 1.0.
            if (! std::isfinite(samples))
                return false;
            value = (float) (juce::jlimit(0.0, (double) kMaxDelaySamples, std::nearbyint(samples)) / kMaxDelaySamples);
            return true;
        }
        case Bypass: case BypassL: case BypassR: case PolarityL: case PolarityR:
            // Only On or Off, in any case, are accepted, matching what onOff shows.
            if (text.equalsIgnoreCase("On"))
                value = 1.0f;
            else if (text.equalsIgnoreCase("Off"))
                value = 0.0f;
            else
                return false;
            return true;
        // Every other parameter, group and alignment ones included, takes no typed text.
        default:
            return false;
    }
}

bool CorvaneProcessor::isParameterAutomatable(int index) const
{
    // The preset-automation parameter is automatable only when amInProTools says so.
    if (index == getPARAM_PresetAutomation())
        return TaJuceProcessorBase::amInProTools();
    // The first three indices (Routing, TimecodeFramerate, ParamMapVersion) are never automatable;
    // with AutomationOverride on, every other index is, including MyGroupID, the only one refused
    // otherwise.
    if (index >= 0 && index <= 2)
        return false;
    if (const_cast<CorvaneProcessor*>(this)->getParam(AutomationOverride).value != 0.0f)
        return true;
    return index != MyGroupID;
}

bool CorvaneProcessor::isMetaParameter(int index) const
{
    // Meta parameters: the first three plus CalculateAlignment through GroupReference.
    return (index >= 0 && index <= 2) || (index >= CalculateAlignment && index <= GroupReference);
}

bool CorvaneProcessor::isExcludedFromPreset(int index) const
{
    return index >= 0 && index <= 2;
}

bool CorvaneProcessor::displayReadout(int index) const
{
    // No readout for the first three or for RoutingDefault through TimecodeSupport;
    // AutomationOverride and every transient parameter still show one.
    return ! ((index >= 0 && index <= 2) || (index >= RoutingDefault && index <= TimecodeSupport));
}

bool CorvaneProcessor::isUndoable(int index) const
{
    // Not undoable: the first three, the whole persistent block, and transient indices up to 9108
    // (ShowBaseMenu to ShowProfiling); ResetToPreset and the alignment and group parameters remain
    // undoable.
    return ! ((index >= 0 && index <= 2) || (index >= RoutingDefault && index <= AutomationOverride)
              || (index >= ShowBaseMenu && index <= 9108));
}

bool CorvaneProcessor::isParameterDiscrete(int index) const
{
    // Only the bypass and polarity switches are discrete.
    return index == Bypass || index == BypassL || index == BypassR || index == PolarityL || index == PolarityR;
}

//==============================================================================
void CorvaneProcessor::constructorStart()
{
    // A one-sample delay change (1/240000) must pass the threshold.
    m_fParamChangeThreshold = 1e-6f;
}

int CorvaneProcessor::initPresetsFromPresetStream()
{
    // No built-in programs are counted; presets come from files.
    m_nNumFactoryPrograms = 0;
    m_nNumUserPrograms = 0;
    // Installed presets are read-only and listed before the user's folders.
    TaJucePresetFileBrowser::setReadonlyFolders({ { "Installed", true } });
    setUsesPresetFiles(true);
    return 0;
}

void CorvaneProcessor::constructorEnd()
{
    storedGroupId = -1;
    // Two channels of meters, delay lines and polarity ramps are built whatever the layout,
    // matching the most channels isBusesLayoutSupported lets through.
    for (int c = 0; c < 2; ++c)
    {
        levelMeters[c] = new TaJuceObserverLevelMeter(-1);
        levelMeters[c]->setChannel(c);
        delayLines[c].allocate();
        polarityRamps[c].init(500, 1.0f);
    }
    // The instance joins the registry only once its per-channel objects are built, and listenState
    // is reset after that.
    addInstance();
    listenState = 0;
}

void CorvaneProcessor::destructorStart()
{
    removeInstance();
    if (alignmentCalculator.isThreadRunning())
    {
        // It stops at its next window; killing it could leave the FFT pool
        // or the result list locked for the rest of the process.
        alignmentCalculator.discardResults = true;
        // A timeout of -1 waits for as long as the thread takes to stop.
        alignmentCalculator.stopThread(-1);
    }
}

juce::File CorvaneProcessor::getPresetFileBaseFolder(juce::File base)
{
    // Presets are kept in Mono or Stereo subfolders by channel count; any other count uses the
    // base folder itself.
    switch (getNumChannels())
    {
        case 1: return base.getChildFile("Mono");
        case 2: return base.getChildFile("Stereo");
        default: return base;
    }
}

void CorvaneProcessor::timerCallbackInner()
{
    // Pending group work runs before the registry lock is taken.
    runPendingGroupWork();

    // One lock around the coordinator's steps: a host may call prepareToPlay
    // (which runs this too) on another thread than the timer's.
    const juce::ScopedLock lock(CorvaneRegistry::get().instancesLock);
    // calculationPending keeps a second calculation from starting while one is running or its
    // results are not yet applied.
    if (doesAlignmentNeedRecalculating() && ! calculationPending)
        calculateAlignment();
    // Results are applied only once the calculator thread has finished, a calculation is pending
    // and this instance is the coordinator.
    if (! alignmentCalculator.isThreadRunning() && calculationPending && isCoordinator())
        applyAlignmentResults();
}

juce::CriticalSection& CorvaneProcessor::getUndoLock()
{
    // Undo shares the registry's instances lock, so undo steps and the coordinator's alignment
    // steps in the timer exclude each other.
    return CorvaneRegistry::get().instancesLock;
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new CorvaneProcessor();
    // startTimersTogether is called after each processor's construction has completed.
    CorvaneProcessor::startTimersTogether();
    return processor;
}

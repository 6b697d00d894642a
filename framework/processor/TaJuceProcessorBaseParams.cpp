// The parameter store, the host's write path and the plug-in's own write path
// (setParam with buttons, recursion guard, threshold, gestures and undo).

#include "framework/processor/TaJuceProcessorBase.h"

#include "framework/processor/TaJuceHostParameter.h"
#include "framework/processor/TaJucePersistentStorage.h"
#include "framework/processor/TaJuceUndoableActions.h"

#include <cmath>
#include <optional>

//==============================================================================
int TaJuceProcessorBase::currentProgramSlotIndex() const noexcept
{
    // A program number below zero or at knNumProgramSets or above reads as slot 0, so the value
    // returned can always index m_programs. The relaxed load takes no order from other memory;
    // only the number itself is read.
    const int program = m_nCurrentProgram.load(std::memory_order_relaxed);
    return (program < 0 || program >= knNumProgramSets) ? 0 : program;
}

SParamSet& TaJuceProcessorBase::getProgramSet(int program)
{
    // Uses the same clamp as currentProgramSlotIndex: an out-of-range program gets slot 0's set,
    // not an error.
    return m_programs[(program < 0 || program >= knNumProgramSets) ? 0 : program];
}

SParam& TaJuceProcessorBase::getParam(int index)
{
    // Maps a parameter index onto its storage. Normal indices live in the current program's set,
    // so switching programs switches their values. Persistent and transient indices are offsets
    // from their own bases. Anything else, negative or past every range, gets m_spareParam, so
    // callers always receive a reference. For example, knPersistentParamBase + 2 reads
    // m_persistentParams.params[2].
    auto slotOf = [](SParamSet& set, int slot) -> SParam& {
        // A slot at or past knMaxParamsPerSet falls back to slot 0 instead of reading past the
        // array.
        return set.params[(slot < knMaxParamsPerSet) ? slot : 0];
    };

    if (index < 0)
        return m_spareParam;
    if (index < m_nNumNormalParams)
        return slotOf(m_programs[currentProgramSlotIndex()], index);
    if (index >= knPersistentParamBase && index < knPersistentParamBase + m_nNumPersistentParams)
        return slotOf(m_persistentParams, index - knPersistentParamBase);
    if (index >= knTransientParamBase && index < knTransientParamBase + m_nNumTransientParams)
        return slotOf(m_transientParams, index - knTransientParamBase);
    return m_spareParam;
}

//==============================================================================
void TaJuceProcessorBase::initNormalParam(juce::String name, int index, float defaultValue)
{
    auto& slot = getParam(index);
    slot.value = defaultValue;
    slot.defaultValue = defaultValue;
    // The host sees the parameter by its id name and its display name; in JUCE, addParameter takes
    // ownership of the new object.
    addParameter(new TaJuceHostParameter(*this, index, getParameterIdName(index), name, defaultValue));
}

void TaJuceProcessorBase::initPersistentParam(juce::String key, int index, float defaultValue)
{
    auto& slot = getParam(index);
    // The default is set whatever the store holds, so a reset still reaches the coded default even
    // when a stored value is loaded.
    slot.defaultValue = defaultValue;
    float stored = 0.0f;
    if (TaJucePersistentStorage::QueryStoredPluginParamValue(key, stored))
    {
        slot.value = stored;
        return;
    }

    slot.value = defaultValue;
    // A stored number no parameter can take (logged by the query) is replaced
    // by the default, so later instances read a sound value.
    if (TaJucePersistentStorage::QueryStoredPluginFloat(key, stored))
        TaJucePersistentStorage::StorePluginFloat(key, defaultValue);
}

void TaJuceProcessorBase::initTransientParam(juce::String name, int index, float defaultValue)
{
    // Transient parameters are never registered with the host; their name is not kept.
    juce::ignoreUnused(name);
    auto& slot = getParam(index);
    slot.value = defaultValue;
    slot.defaultValue = defaultValue;
}

//==============================================================================
float TaJuceProcessorBase::getParameter(int index)
{
    // Only indices below getNumParameters() are answered; any other index returns 0.0f without
    // reaching getParam.
    if (index < 0 || index >= getNumParameters())
        return 0.0f;
    return getParam(index).value;
}

void TaJuceProcessorBase::setParameter(int index, float value)
{
    if (index < 0 || index >= getNumParameters())
        return;
    // A host that sends NaN or infinity would poison the value everywhere it
    // is read; the parameter keeps what it had.
    if (! std::isfinite(value))
        return;

    // Hosts deliver automation on their audio thread, before the process call:
    // a write from anywhere but the message thread is treated as such.
    std::optional<AudioThreadScope> audioThread;
    if (! juce::MessageManager::existsAndIsCurrentThread())
        audioThread.emplace();

    auto& slot = getParam(index);
    // setByHost is true only while undoActionSetParam and the change handlers it calls run.
    // notifyHost is false, so a value the host wrote is not sent back to it.
    slot.setByHost = true;
    undoActionSetParam(index, value, false);
    slot.setByHost = false;
}

//==============================================================================
void TaJuceProcessorBase::undoActionSetParam(int index, float value, bool notifyHost)
{
    const bool isNormal = index >= 0 && index < m_nNumNormalParams;
    const bool isPersistent = index >= knPersistentParamBase && index < knPersistentParamBase + m_nNumPersistentParams;

    // The stored value is always within 0 to 1: a value of 1.3 is applied as 1.0, and -0.2 as 0.0.
    const float clamped = juce::jlimit(0.0f, 1.0f, value);

    // This must run before the slot is overwritten: storePersistentParam skips the write when the
    // slot already equals the value, so storing afterwards would write nothing.
    if (isPersistent)
        storePersistentParam(index, clamped, false);

    auto& slot = getParam(index);
    // previousValue is recorded on every call. The changed flag, the readout choice and
    // m_bParamsChanged are set only when the clamped value differs from it.
    slot.previousValue = slot.value.get();
    slot.value = clamped;

    if (clamped != slot.previousValue)
    {
        slot.changed = true;
        if (displayReadout(index))
            m_nReadoutParam = index;
        m_bParamsChanged = true;
    }

    // Change handlers run even for an unchanged value, so writing the same value still re-applies
    // its effects.
    parameterChangedOuter(index);

    // Only normal, host-registered parameters are reported, and only when the caller asks for it.
    // Persistent and transient ones never reach the host.
    if (isNormal && notifyHost && isHostRegisteredParam(index))
        sendParamChangeMessageToListeners(index, slot.value);
}

void TaJuceProcessorBase::storePersistentParam(int index, float value, bool force)
{
    // Unless forced, an unchanged value causes no storage write. The key is the parameter's id
    // name.
    if (getParam(index).value == value && ! force)
        return;
    TaJucePersistentStorage::StorePluginFloat(getParameterIdName(index), juce::jlimit(0.0f, 1.0f, value));
}

void TaJuceProcessorBase::parameterChangedOuter(int index)
{
    // The routing choice is copied only while its own gesture is open. A channel count of 6 or
    // fewer maps to the plain default, and 8, 10 or 12 map to their layouts. Any other count, such
    // as 7 or 9, copies nothing.
    if (index == getPARAM_Routing() && getParam(index).gestureActive)
    {
        // The user's routing choice becomes the default for this channel count.
        int target = knNoParam;
        const int channels = getNumChannels();
        if (channels <= 6)
            target = getPARAM_RoutingDefault();
        else if (channels == 8)
            target = getPARAM_RoutingDefault_7_1();
        else if (channels == 10)
            target = getPARAM_RoutingDefault_7_1_2();
        else if (channels == 12)
            target = getPARAM_RoutingDefault_7_1_4();
        if (target != knNoParam)
            undoActionSetParam(target, getParam(index).value, false);
    }

    if (index == getPARAM_ResetToPreset() && getParam(index).value != 0.0f)
        setParametersFromParamSet(m_mostRecentPresetParams, false, false);

    parameterChanged(index);
}

void TaJuceProcessorBase::refreshAllParams()
{
    // Every index in all three ranges runs its change handlers and marks the parameters changed,
    // whether or not its value moved.
    for (int i = 0; i < getNumParameters(); ++i)
    {
        parameterChangedOuter(i);
        m_bParamsChanged = true;
    }
    for (int i = knPersistentParamBase; i < knPersistentParamBase + m_nNumPersistentParams; ++i)
    {
        parameterChangedOuter(i);
        m_bParamsChanged = true;
    }
    for (int i = knTransientParamBase; i < knTransientParamBase + m_nNumTransientParams; ++i)
    {
        parameterChangedOuter(i);
        m_bParamsChanged = true;
    }
}

void TaJuceProcessorBase::notifyHostThatAllParamsHaveBeenTouched()
{
    // Sends each registered parameter's current value to the host, so its view matches after a
    // bulk change.
    for (int i = 0; i < getNumParameters(); ++i)
        if (isHostRegisteredParam(i))
            sendParamChangeMessageToListeners(i, getParam(i).value);
}

void TaJuceProcessorBase::logParam(int index)
{
    juce::Logger::writeToLog(juce::String(index) + ". " + getParameterIdName(index) + "\t=\t"
                             + juce::String(getParam(index).value.get()));
}

//==============================================================================
void TaJuceProcessorBase::performUndoable(juce::UndoableAction* action)
{
    // Every undoable action in this file runs under getUndoLock(), as do undo and redo in
    // handleButtonParameter.
    const juce::ScopedLock lock(getUndoLock());
    perform(action);
}

TaJuceProcessorBase::SetParamGuard* TaJuceProcessorBase::claimSetParamGuard(bool& claimedNow) noexcept
{
    claimedNow = false;
    // Each thread has at most one guard. The first pass finds the guard a nested call on this
    // thread already holds, and returns it with claimedNow false. The second pass takes a free
    // guard by swapping the empty thread id for this one. It returns null when every guard is held
    // by another thread.
    const auto me = std::this_thread::get_id();
    for (auto& guard : m_setParamGuards)
        if (guard.owner.load(std::memory_order_acquire) == me)
            return &guard;
    for (auto& guard : m_setParamGuards)
    {
        std::thread::id none;
        // compare_exchange_strong succeeds only if the guard is still unowned; a guard taken by
        // another thread between the two passes is skipped.
        if (guard.owner.compare_exchange_strong(none, me, std::memory_order_acq_rel))
        {
            claimedNow = true;
            return &guard;
        }
    }
    return nullptr;
}

bool TaJuceProcessorBase::isButtonParameter(int index) const
{
    return index == getPARAM_Undo() || index == getPARAM_Redo() || index == getPARAM_AB()
        || index == getPARAM_AtoB() || index == getPARAM_PresetNext() || index == getPARAM_PresetPrev();
}

void TaJuceProcessorBase::handleButtonParameter(int index, float value)
{
    const int undoParam = getPARAM_Undo();
    const int redoParam = getPARAM_Redo();
    const int abParam = getPARAM_AB();
    const int aToBParam = getPARAM_AtoB();
    const int nextParam = getPARAM_PresetNext();

    if (index == undoParam)
    {
        // Undo and redo act only on a press (1.0). Their parameters are still marked changed on
        // release, so the interface refreshes either way.
        if (value == 1.0f)
        {
            const juce::ScopedLock lock(getUndoLock());
            undo();
        }
        m_bParamsChanged = true;
    }
    else if (index == redoParam)
    {
        if (value == 1.0f)
        {
            const juce::ScopedLock lock(getUndoLock());
            redo();
        }
        m_bParamsChanged = true;
    }
    else if (index == abParam)
    {
        // A/B toggles on any value, not just 1.0; A-to-B copies only on a press.
        paramABChanged(value);
    }
    else if (index == aToBParam)
    {
        if (value == 1.0f)
            paramAtoBChanged(1.0f);
    }
    else if (value == 1.0f) // next or previous preset
    {
        const bool isNext = index == nextParam;
        auto* action = new TaJucePresetNavUndoableAction(this, isNext ? TaJucePresetNavUndoableAction::next
                                                                      : TaJucePresetNavUndoableAction::previous);
        // Without preset files, the program index wraps. With 5 programs, next from 4 gives 0 and
        // previous from 0 gives 4. With preset files, the old and new programs are left as the
        // action sets them.
        if (! m_bUsesPresetFiles)
        {
            const int current = getCurrentProgram();
            if (isNext)
                action->newProgram = current < getNumPrograms() - 1 ? current + 1 : 0;
            else
                action->newProgram = current <= 0 ? getNumPrograms() - 1 : current - 1;
            action->oldProgram = current;
        }
        performUndoable(action);
    }
}

void TaJuceProcessorBase::setParam(int index, float value, bool notifyHost, bool force)
{
    // The gesture is started before the button check, so button parameters can also open a host
    // gesture.
    startParameterGesture(index);

    // Buttons act and store nothing. Their actions go through the undo
    // manager, which the audio thread must never run.
    if (isButtonParameter(index))
    {
        // Button presses arriving on the audio thread are dropped, not queued.
        if (! isOnAudioThread())
            handleButtonParameter(index, value);
        return;
    }

    bool claimedNow = false;
    SetParamGuard* guard = claimSetParamGuard(claimedNow);
    // With no guard free, a local guard is used; the depth and flags it tracks last only for this
    // call.
    SetParamGuard unguarded;   // every guard taken: this call runs unguarded
    auto& g = guard != nullptr ? *guard : unguarded;
    // The debug lines build strings: never on the audio thread.
    const bool mayReport = ! isOnAudioThread();

    // Up to 256 nested indices are recorded, at depths 0 to 255. Deeper calls are not recorded and
    // log a recursion warning instead.
    if (g.m_nSetParamDepth <= 255)
    {
        g.m_arrnSetParamStack[g.m_nSetParamDepth] = index;
        ++g.m_nSetParamDepth;
    }
    else if (mayReport)
    {
        juce::Logger::outputDebugString("ERROR: check for recursion. Your callstack is likely going infinitely recur "
                                        "through setParam. Check that you have proper recursion checks or change "
                                        "your code to avoid this!");
    }

    // A nested call whose outer call was not a meta parameter prints the recorded chain of
    // parameter names.
    if (g.m_bInSetParam && ! g.m_bSetParamIsMeta && mayReport)
    {
        juce::Logger::outputDebugString("ERROR: A parameter was changed by another parameter without the META flag set");
        const int depth = juce::jmin(g.m_nSetParamDepth, 256);
        for (int k = 0; k < depth; ++k)
            juce::Logger::outputDebugString(juce::String(k) + ": " + getParameterName(g.m_arrnSetParamStack[k]));
    }

    // The outer call's flags are saved here and restored below, so a nested setParam cannot leave
    // them changed.
    const bool savedInSetParam = g.m_bInSetParam;
    const bool savedIsMeta = g.m_bSetParamIsMeta;
    g.m_bInSetParam = true;
    g.m_bSetParamIsMeta = isMetaParameter(index);

    const float old = getParam(index).value;
    // With old value 0.5 and a threshold of 0.01, 0.505 is dropped and 0.52 passes. The comparison
    // is strict, so with a threshold of 0 an equal value is still dropped. force passes any value.
    const bool passes = force || value > old + m_fParamChangeThreshold || value < old - m_fParamChangeThreshold;

    if (passes)
    {
        // The audio thread stores directly: the undo manager allocates and
        // posts messages, so its history is kept off the audio thread. Changes
        // made while an undo or redo runs are part of that step; the undo
        // manager would drop them.
        if (isUndoable(index) && ! isOnAudioThread() && ! isPerformingUndoRedo())
            performUndoable(new TaJuceUndoableAction(this, index, old, value, notifyHost));
        else
            undoActionSetParam(index, value, notifyHost);
    }

    g.m_bInSetParam = savedInSetParam;
    g.m_bSetParamIsMeta = savedIsMeta;
    // The check keeps the depth from going negative.
    if (g.m_nSetParamDepth >= 1)
        --g.m_nSetParamDepth;

    if (claimedNow)
    {
        // Only the outermost call on this thread resets the depth and frees the guard. The release
        // store pairs with the acquire load in claimSetParamGuard.
        g.m_nSetParamDepth = 0;
        g.owner.store(std::thread::id(), std::memory_order_release);
    }
}

//==============================================================================
void TaJuceProcessorBase::startParameterGesture(int index)
{
    // Preset automation, non-normal and unregistered parameters never open host gestures.
    if (index == getPARAM_PresetAutomation() || index < 0 || index >= m_nNumNormalParams
        || ! isHostRegisteredParam(index))
        return;

    // A parameter becomes primary if its own gesture flag is set or it is already primary.
    // Otherwise it is secondary, meaning it was changed while some primary gesture is open. With
    // no primary gesture open, nothing is recorded.
    bool primary = getParam(index).gestureActive;
    bool added = false;
    {
        const juce::ScopedLock lock(m_gestureLock);
        if (! primary)
            primary = m_arrnGestureParams.contains(index);
        if (primary)
            added = m_arrnGestureParams.addIfNotAlreadyThere(index);
        else if (m_arrnGestureParams.isEmpty())
            return;
    }

    if (! primary)
    {
        const juce::ScopedLock lock(m_secondaryGestureLock);
        added = m_arrnSecondaryGestureParams.addIfNotAlreadyThere(index);
    }

    // The host gesture begins only the first time an index enters a list, so repeated setParam
    // calls within one gesture do not begin it again.
    if (added)
        beginParameterChangeGesture(index);
}

void TaJuceProcessorBase::endParameterGesture(int index)
{
    if (index < 0 || index >= m_nNumNormalParams || ! isHostRegisteredParam(index))
        return;

    // The host gesture is ended even if the index was never in the primary list.
    endParameterChangeGesture(index);

    bool nowEmpty = false;
    {
        const juce::ScopedLock lock(m_gestureLock);
        m_arrnGestureParams.removeFirstMatchingValue(index);
        nowEmpty = m_arrnGestureParams.isEmpty();
    }
    if (! nowEmpty)
        return;

    // Secondary gestures end only when the last primary one closes. The list is swapped out under
    // the lock and ended outside it, so the host is not called while the lock is held.
    juce::Array<int> secondary;
    {
        const juce::ScopedLock lock(m_secondaryGestureLock);
        secondary.swapWith(m_arrnSecondaryGestureParams);
    }
    for (int i : secondary)
        endParameterChangeGesture(i);
}

//==============================================================================
void TaJuceProcessorBase::paramABChanged(float value)
{
    const int index = getPARAM_AB();
    // The A/B action gets mode 0 and A-to-B gets mode 1. Both receive the current program's set
    // and the B set, with the button's old and new values.
    performUndoable(new TaJuceABUndoableAction(this, 0, index, getParam(index).value, value,
                                               m_programs[currentProgramSlotIndex()], m_paramSetB));
}

void TaJuceProcessorBase::paramAtoBChanged(float value)
{
    const int index = getPARAM_AtoB();
    performUndoable(new TaJuceABUndoableAction(this, 1, index, getParam(index).value, value,
                                               m_programs[currentProgramSlotIndex()], m_paramSetB));
}

void TaJuceProcessorBase::setParametersFromParamSet(const SParamSet& set, bool honourExclusion, bool force)
{
    const int abParam = getPARAM_AB();
    const int automationParam = getPARAM_PresetAutomation();

    for (int i = 0; i < getNumParameters(); ++i)
    {
        // The A/B switch and preset automation keep their values across a preset load.
        if (i == abParam || i == automationParam)
            continue;
        if (honourExclusion && isExcludedFromPreset(i))
            continue;
        // Each value goes through setParam with host notification, so the threshold, undo
        // recording and gestures apply as for a user change.
        setParam(i, set.params[i].value, true, force);
    }

    // The snapshot holds values after clamping and thresholds, not the raw set, so the later
    // comparison checks against what was actually applied.
    for (int i = 0; i < getNumParameters(); ++i)
        m_mostRecentPresetParams.params[i].value = getParam(i).value.get();
}

void TaJuceProcessorBase::setParamSetFromParameters(SParamSet& set)
{
    // Copies only as many values as both the parameter count and the set's capacity allow.
    for (int i = 0; i < getNumParameters() && i < knMaxParamsPerSet; ++i)
        set.params[i].value = getParam(i).value.get();
}

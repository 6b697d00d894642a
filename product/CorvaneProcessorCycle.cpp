// The product's reaction to parameter changes and the alignment cycle it
// drives across the instances of a group.

#include "product/CorvaneProcessor.h"
#include "product/CorvaneRegistry.h"

using namespace CorvaneParam;

namespace
{
CorvaneRegistry& registry()
{
    return CorvaneRegistry::get();
}
}

void CorvaneProcessor::parameterChanged(int index)
{
    auto& slot = getParam(index);
    if (slot.value == slot.previousValue)
        return;

    const bool onAudioThread = isOnAudioThread();

    if (index >= Bypass && index <= PolarityR)
    {
        updateDelayAndPolarityFilters();
        if (onAudioThread)
        {
            // Host automation: the group's editors hear of it on the next tick.
            m_bPendingGroupGuiUpdate = true;
            return;
        }
        setUpdateControlGridOnAll(true);
        setNeedToUpdateGuiOnAll();
        return;
    }

    if (index == ShowBaseMenu)
        return;

    if ((index >= Routing && index <= ParamMapVersion)
        || (index >= knPersistentParamBase && index < knPersistentParamBase + kNumPersistent)
        || (index >= Undo && index <= ResetToPreset))
    {
        setFilterNeedsUpdating();
        return;
    }

    const int group = getGroupId();

    if (index == CalculateAlignment)
    {
        if (slot.value != 0.0f)
        {
            const juce::ScopedLock lock(registry().instancesLock);
            if (auto* coordinator = registry().instances.getFirst())
                coordinator->startListening(group);
        }
        else if (getParam(CancelAlignment).value == 0.0f && isListening)
        {
            if (! onAudioThread)
            {
                stopListening(group);
            }
            else
            {
                // The end of a capture: never wait for the registry on the
                // audio thread; the timer finishes the job when it is busy.
                const juce::ScopedTryLock lock(registry().instancesLock);
                if (lock.isLocked())
                    stopListening(group);
                else
                    m_bPendingStopListening = true;
            }
        }
        return;
    }

    if (index == CancelAlignment)
    {
        if (slot.value != 0.0f)
            cancelListening(group);
        return;
    }

    if (index == MyGroupID)
    {
        if (group == storedGroupId)
        {
            registry().mostRecentGroupID = group;
            return;
        }

        cancelListening(group);
        cancelListening(storedGroupId);
        const int code = getReferenceCode();
        if (code != 0)
            removeGroupReference(storedGroupId);
        setParam(GroupReference, 0.0f, true, false);
        if (! doesGroupReferenceExist(group))
            setParam(GroupReference, (float) (code != 0 ? code : 1) / 1000.0f, true, false);
        storedGroupId = group;
        registry().mostRecentGroupID = group;
        setDrawControlGridOnAll(true);
        setNeedToUpdateGuiOnAll();
        return;
    }

    if (index == GroupReference)
    {
        if (getReferenceCode() == 0)
            return;
        const juce::ScopedLock lock(registry().instancesLock);
        for (auto* p : registry().instances)
            if (p != this && p->getGroupId() == group)
                p->setParam(GroupReference, 0.0f, true, false);
    }
}

void CorvaneProcessor::runPendingGroupWork()
{
    if (m_bPendingStopListening.exchange(false) && isListening && getParam(CalculateAlignment).value == 0.0f)
        stopListening(getGroupId());

    if (m_bPendingGroupGuiUpdate.exchange(false))
    {
        setUpdateControlGridOnAll(true);
        setNeedToUpdateGuiOnAll();
    }
}

//==============================================================================
void CorvaneProcessor::startListening(int group)
{
    const juce::ScopedLock lock(registry().instancesLock);
    for (auto* p : registry().instances)
    {
        if (p->getGroupId() == group)
        {
            // The count is reset before capture switches on, so the audio
            // thread never sees the new cycle with the old count.
            p->capturedSamples = 0;
            p->isListening = true;
            p->setParam(CalculateAlignment, 1.0f, true, false);
            p->setParam(CancelAlignment, 0.0f, true, false);
        }
        else
        {
            p->setParam(CancelAlignment, 1.0f, true, false);
        }
    }
    uncorrelatedTrackNames.clear();
}

void CorvaneProcessor::stopListening(int group)
{
    const juce::ScopedLock lock(registry().instancesLock);
    for (auto* p : registry().instances)
    {
        if (p->getGroupId() != group)
            continue;
        p->isListening = false;
        p->captureComplete = true;
        p->setParam(CalculateAlignment, 0.0f, true, false);
    }
}

void CorvaneProcessor::cancelListening(int group)
{
    const juce::ScopedLock lock(registry().instancesLock);
    for (auto* p : registry().instances)
    {
        p->listenState = 0;
        if (p->getGroupId() != group)
            continue;
        p->setParam(CalculateAlignment, 0.0f, true, false);
        p->captureComplete = false;
        p->isListening = false;
    }
}

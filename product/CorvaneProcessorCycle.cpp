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

// Any thread. The audio thread (host automation) and the message thread (a
// restored state switching programs) both set the targets; a thread that read
// the parameters before another thread's change could otherwise write its
// stale targets last, and they would stay until the next change. Each call
// announces its change, and a call that sees a newer announcement after
// writing reads the parameters again, so the last write always follows the
// latest values. Lock-free: it repeats only while changes keep coming.
void CorvaneProcessor::followDelayAndPolarityParams()
{
    auto generation = m_nDelayPolarityGeneration.fetch_add(1) + 1;
    for (;;)
    {
        updateDelayAndPolarityFilters();
        const auto now = m_nDelayPolarityGeneration.load();
        if (now == generation)
            return;
        generation = now;
    }
}

void CorvaneProcessor::parameterChanged(int index)
{
    auto& slot = getParam(index);

    // The correction path always follows bypass, delay and polarity: a program
    // change stores each value over the program's own, so "unchanged" here
    // can still mean "different from what the audio path has".
    if (index >= Bypass && index <= PolarityR)
        followDelayAndPolarityParams();

    if (slot.value == slot.previousValue)
        return;

    const bool onAudioThread = isOnAudioThread();

    if (index >= Bypass && index <= PolarityR)
    {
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

    // A calculation still running belongs to an earlier cycle.
    if (calculationPending)
        alignmentCalculator.discardResults = true;

    // First the members' state, then the parameters: counts are reset before
    // capture switches on (the audio thread never sees the new cycle with the
    // old count), and only once per cycle, since the parameter hooks below
    // come back here while members are already capturing.
    for (auto* p : registry().instances)
    {
        if (p->getGroupId() != group || p->isListening)
            continue;
        p->capturedSamples = 0;
        p->captureComplete = false;
        p->listenState = 0;
        p->isListening = true;
    }

    for (auto* p : registry().instances)
    {
        if (p->getGroupId() == group)
        {
            p->setParam(CalculateAlignment, 1.0f, true, false);
            p->setParam(CancelAlignment, 0.0f, true, false);
        }
        else
        {
            p->setParam(CancelAlignment, 1.0f, true, false);
        }
    }
    CorvaneAlignmentResults::clear();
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

    // Cancelling the group being calculated discards that calculation.
    if (auto* coordinator = registry().instances.getFirst())
        if (coordinator->calculationPending && coordinator->groupToCalculate == group)
            coordinator->alignmentCalculator.discardResults = true;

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

//==============================================================================
bool CorvaneProcessor::doesAlignmentNeedRecalculating()
{
    const juce::ScopedLock lock(registry().instancesLock);
    if (registry().instances.getFirst() != this)
        return false;

    // Worked out here and handed to the calculator only when it starts: the
    // running thread reads its copy.
    bool enabled[AlignmentCalculator::kNumGroups] = {};
    auto inRange = [](int g) { return g >= 0 && g < AlignmentCalculator::kNumGroups; };
    for (auto* p : registry().instances)
        if (inRange(p->getGroupId()))
            enabled[p->getGroupId()] = true;
    for (auto* p : registry().instances)
        if (inRange(p->getGroupId()) && ! p->captureComplete)
            enabled[p->getGroupId()] = false;

    for (int g = 0; g < AlignmentCalculator::kNumGroups; ++g)
    {
        if (enabled[g])
        {
            groupToCalculate = g;
            std::copy(std::begin(enabled), std::end(enabled), std::begin(m_barrGroupsReady));
            return true;
        }
    }
    return false;
}

void CorvaneProcessor::calculateAlignment()
{
    const juce::ScopedLock lock(registry().instancesLock);
    if (calculationPending || alignmentCalculator.isThreadRunning())
        return;
    const int group = groupToCalculate;

    const auto reference = findGroupReference(group);
    const int n = reference.processor != nullptr ? reference.processor->capturedSamples.load() : 0;
    if (reference.processor == nullptr || n <= 0
        || reference.channel >= reference.processor->captureBuffer.getNumChannels())
    {
        // Nothing to measure (no reference, or the transport never played):
        // the cycle ends and every earlier alignment stays as it is.
        cancelListening(group);
        return;
    }

    CorvaneAlignmentResults::clear();
    alignmentCalculator.discardResults = false;
    alignmentCalculator.instanceAudio.clear();

    const int length = 16384 + n;
    auto& referenceAudio = alignmentCalculator.referenceAudio;
    referenceAudio.setSize(1, length);
    referenceAudio.clear();
    referenceAudio.copyFrom(0, 0, reference.processor->captureBuffer, reference.channel, 0, n);

    // Only the group being calculated is measured; its members are no longer
    // capturing, so their buffers are not being written.
    for (auto* p : registry().instances)
    {
        if (p->getGroupId() != group)
            continue;

        AlignmentCalculator::InstanceAudio record;
        record.groupID = group;
        record.processor = p;
        const int channels = p->captureBuffer.getNumChannels();
        record.audio.setSize(channels, length);
        record.audio.clear();
        // What this instance captured in this cycle; the rest stays silent.
        const int own = juce::jmin(n, p->capturedSamples.load(), p->captureBuffer.getNumSamples());
        if (own > 0)
            for (int c = 0; c < channels; ++c)
                record.audio.copyFrom(c, 0, p->captureBuffer, c, 0, own);
        alignmentCalculator.instanceAudio.add(std::move(record));

        p->listenState = 1;
        calculationPending = true;
    }

    std::copy(std::begin(m_barrGroupsReady), std::end(m_barrGroupsReady), std::begin(alignmentCalculator.groupEnabled));
    alignmentCalculator.startThread();
}

void CorvaneProcessor::applyAlignmentResults()
{
    const juce::ScopedLock lock(registry().instancesLock);
    if (! calculationPending || alignmentCalculator.isThreadRunning())
        return;

    if (! alignmentCalculator.discardResults)
    {
        const auto corrections =
            AlignmentCalculator::convertAlignmentResultsToCorrections(CorvaneAlignmentResults::copy());
        bool anySet = false;
        for (const auto& c : corrections)
        {
            auto* p = c.processor;
            if (! registry().instances.contains(p))
                continue;

            if (! c.correlationFound)
            {
                p->setFoundUncorrelatedOnAll(true);
                const char* suffix = c.channelCode == 1 ? "[L]" : (c.channelCode == 2 ? "[R]" : "");
                uncorrelatedTrackNames.add(p->trackName + suffix);
            }

            const int delayIndex = c.getChannelIdx() == 0 ? DelayAmountL : DelayAmountR;
            const int current = (int) std::nearbyint(p->getParam(delayIndex).value * kMaxDelaySamples);
            if (c.delay != current || ! c.correlationFound)
            {
                p->setParam(delayIndex, (float) c.delay / kMaxDelaySamples, true, false);
                anySet = true;
            }

            const int polarityIndex = c.getChannelIdx() == 0 ? PolarityL : PolarityR;
            if (! c.correlationFound || c.inverted != (p->getParam(polarityIndex).value != 0.0f))
            {
                p->setParam(polarityIndex, c.inverted ? 1.0f : 0.0f, true, false);
                anySet = true;
            }

            p->setParam(CalculateAlignment, 0.0f, true, false);
            p->captureComplete = false;
            p->listenState = 0;
        }
        if (anySet)
            setUpdateControlGridOnAll(true);
    }

    else
    {
        for (auto* p : registry().instances)
            if (p->getGroupId() == groupToCalculate)
                p->listenState = 0;
    }

    calculationPending = false;
}

// The instance registry and groups: registration, references, the editor
// flags, and the queries and setters the editor calls.

#include "product/CorvaneProcessor.h"
#include "product/CorvaneRegistry.h"

using namespace CorvaneParam;

namespace
{
CorvaneRegistry& registry()
{
    return CorvaneRegistry::get();
}

// Caps n at 1000 and scales it by 1/1000, so group 3 is stored as 0.003f and reference code 1 as
// 0.001f; anything above 1000 becomes 1.0f.
float wholeNumberValue(int n)
{
    return (float) juce::jmin(n, 1000) / 1000.0f;
}

// Runs `action` on every registered instance of a group, under the registry lock.
template <typename Action>
void forEachInGroup(int group, Action&& action)
{
    // The whole loop runs under the lock, so no instance can be unregistered mid-walk; the lock is
    // re-entrant, so an action may call back into methods that take it again.
    const juce::ScopedLock lock(registry().instancesLock);
    for (auto* p : registry().instances)
        if (p->getGroupId() == group)
            action(*p);
}
}

int CorvaneProcessor::getGroupId()
{
    return paramValueToIntCapped(getParam(MyGroupID).value);
}

int CorvaneProcessor::getReferenceCode()
{
    return paramValueToIntCapped(getParam(GroupReference).value);
}

bool CorvaneProcessor::isRegistered(CorvaneProcessor* p)
{
    const juce::ScopedLock lock(registry().instancesLock);
    return p != nullptr && registry().instances.contains(p);
}

void CorvaneProcessor::startTimersTogether()
{
    // Timer callbacks run without JUCE's timer lock held, so taking it here
    // under the registry lock cannot turn the order around.
    const juce::ScopedLock lock(registry().instancesLock);
    // Starts a 50 ms timer on every registered instance, not only on one group.
    for (auto* p : registry().instances)
        p->startTimer(50);
}

bool CorvaneProcessor::isCoordinator()
{
    const juce::ScopedLock lock(registry().instancesLock);
    // The first registered instance is the coordinator; when it is removed, the next in
    // registration order takes over, and an empty registry gives false because getFirst returns
    // null.
    return registry().instances.getFirst() == this;
}

//==============================================================================
void CorvaneProcessor::addInstance()
{
    {
        const juce::ScopedLock lock(registry().instancesLock);
        // Re-adding an instance that is already registered is harmless; the default name comes
        // from its 1-based position, so the third instance becomes "Audio 3", and it keeps that
        // name if earlier instances go.
        registry().instances.addIfNotAlreadyThere(this);
        trackName = "Audio " + juce::String(registry().instances.indexOf(this) + 1);
    }
    // A new instance joins the group last stored in mostRecentGroupID.
    setParam(MyGroupID, wholeNumberValue(registry().mostRecentGroupID.load()), true, false);
    setDrawControlGridOnAll(true);
    setNeedToUpdateGuiOnAll();
}

void CorvaneProcessor::removeInstance()
{
    const juce::ScopedLock lock(registry().instancesLock);
    // Unregistered first, so the group-wide flags set below no longer reach this instance, and
    // removeGroupReference hands the role to a remaining member.
    registry().instances.removeFirstMatchingValue(this);
    const int group = getGroupId();
    if (getReferenceCode() != 0)
        removeGroupReference(group);
    cancelListening(group);
    setDrawControlGridOnAll(true);
    setNeedToUpdateGuiOnAll();
}

void CorvaneProcessor::removeGroupReference(int group)
{
    {
        const juce::ScopedLock lock(registry().instancesLock);
        for (auto* p : registry().instances)
        {
            if (p->getGroupId() == group)
            {
                // 0.001f is reference code 1, which is channel 0: the first remaining member of
                // the group in registration order becomes its reference, and with no member left
                // nothing is set.
                p->setParam(GroupReference, 0.001f, true, false);
                break;
            }
        }
    }
    // Flags the group this instance belongs to, which is the argument's group when called from
    // removeInstance.
    setUpdateControlGridOnAll(true);
}

bool CorvaneProcessor::doesGroupReferenceExist(int group)
{
    bool exists = false;
    // Stays true once any member has a nonzero code; the walk does not stop early.
    forEachInGroup(group, [&exists](CorvaneProcessor& p) { exists = exists || p.getReferenceCode() != 0; });
    return exists;
}

CorvaneProcessor::ReferenceChannel CorvaneProcessor::findGroupReference(int group)
{
    const juce::ScopedLock lock(registry().instancesLock);
    ReferenceChannel found;
    for (auto* p : registry().instances)
    {
        const int code = p->getReferenceCode();
        // Code 0 means no reference, code 1 is channel 0 and code 2 is channel 1. If several
        // members carry a code, the last one in registration order wins; with none, the default
        // ReferenceChannel is returned.
        if (p->getGroupId() == group && code != 0)
            found = { p, code - 1 };
    }
    return found;
}

//==============================================================================
void CorvaneProcessor::setDrawControlGridOnAll(bool on)
{
    const juce::ScopedLock lock(registry().instancesLock);
    // Reaches every instance in every group.
    for (auto* p : registry().instances)
        p->drawControlGrid = on;
}

void CorvaneProcessor::setUpdateDropdownOnAll(bool on)
{
    const juce::ScopedLock lock(registry().instancesLock);
    for (auto* p : registry().instances)
        p->updateDropdown = on;
}

void CorvaneProcessor::setUpdateControlGridOnAll(bool on)
{
    forEachInGroup(getGroupId(), [on](CorvaneProcessor& p) { p.updateControlGrid = on; });
}

void CorvaneProcessor::setFoundUncorrelatedOnAll(bool on)
{
    forEachInGroup(getGroupId(), [on](CorvaneProcessor& p) { p.foundUncorrelated = on; });
}

void CorvaneProcessor::setNeedToUpdateGuiOnAll()
{
    forEachInGroup(getGroupId(), [](CorvaneProcessor& p) { p.setParamsChanged(true); });
}

//==============================================================================
juce::StringArray CorvaneProcessor::getGroupDropdownOptions()
{
    const juce::ScopedLock lock(registry().instancesLock);
    int highest = 0;
    for (auto* p : registry().instances)
        highest = juce::jmax(highest, p->getGroupId());

    const juce::ScopedLock nameLock(registry().groupNameLock);
    juce::StringArray options;
    // Offers the groups in use plus one spare, at most all 16: with highest group 3 the count is 5
    // (groups 0 to 4), and with 15 it is min(15, 14) + 2 = 16. The name lock is taken after
    // instancesLock, keeping the registry's lock order.
    const int count = juce::jmin(highest, CorvaneRegistry::kNumGroups - 2) + 2;
    for (int g = 0; g < count; ++g)
        options.add(registry().groupTrackingStrArray[g]);
    return options;
}

juce::String CorvaneProcessor::getCurrentGroupName()
{
    const int group = getGroupId();
    const juce::ScopedLock nameLock(registry().groupNameLock);
    // A group outside the 16 names gives an empty string, because StringArray's index operator
    // returns one when the index is out of range.
    return registry().groupTrackingStrArray[group];
}

void CorvaneProcessor::setCurrentGroupName(juce::String name)
{
    const int group = getGroupId();
    // Only the 16 groups have names; a foreign group number keeps none.
    if (group < 0 || group >= CorvaneRegistry::kNumGroups)
        return;
    const juce::ScopedLock nameLock(registry().groupNameLock);
    // An empty name restores the default, so group 0 goes back to "Group A".
    registry().groupTrackingStrArray.set(group, name.isEmpty() ? CorvaneRegistry::defaultGroupName(group) : name);
}

bool CorvaneProcessor::changeChannelName(ControlStripValues strip)
{
    const juce::ScopedLock lock(registry().instancesLock);
    // The strip's processor must still be registered; holding the lock keeps it from being removed
    // while it is renamed.
    const int position = registry().instances.indexOf(strip.processor);
    if (position < 0)
        return false;

    auto name = strip.trackName;
    // Drops a channel suffix, so "Vox [L]" becomes "Vox "; a name left empty falls back to "Audio
    // N" from the current position.
    if (name.endsWith("[L]") || name.endsWith("[R]"))
        name = name.dropLastCharacters(3);
    strip.processor->trackName = name.isNotEmpty() ? name : "Audio " + juce::String(position + 1);
    return true;
}

juce::Array<ControlStripValues> CorvaneProcessor::getGroupChannels(CorvaneProcessor* forProcessor)
{
    juce::Array<ControlStripValues> rows;
    if (forProcessor == nullptr)
        return rows;

    const juce::ScopedLock lock(registry().instancesLock);
    const int group = forProcessor->getGroupId();
    for (auto* p : registry().instances)
    {
        if (p->getGroupId() != group)
            continue;
        const int code = p->getReferenceCode();
        // One row per channel, at most two: a mono instance gives one row, a stereo one gives rows
        // for channels 0 and 1.
        for (int c = 0; c < juce::jmin(p->getNumChannels(), 2); ++c)
        {
            ControlStripValues row;
            // A row is the reference when the instance's code equals its channel plus one.
            row.isReference = code == c + 1;
            row.delay = p->getParam(c == 0 ? DelayAmountL : DelayAmountR).value;
            row.polarity = p->getParam(c == 0 ? PolarityL : PolarityR).value != 0.0f;
            row.bypass = p->getParam(c == 0 ? BypassL : BypassR).value != 0.0f;
            row.processor = p;
            row.channel = c;
            row.trackName = p->trackName;
            rows.add(row);
        }
    }
    return rows;
}

namespace
{
// Sets the L or R parameter of the strip's channel when it differs.
bool setChannelParameter(ControlStripValues strip, int leftIndex, int rightIndex, float value)
{
    const juce::ScopedLock lock(CorvaneRegistry::get().instancesLock);
    // Rejects strips whose processor has been unregistered or whose channel is neither 0 nor 1.
    if (! CorvaneRegistry::get().instances.contains(strip.processor) || (strip.channel != 0 && strip.channel != 1))
        return false;
    const int index = strip.channel == 0 ? leftIndex : rightIndex;
    // An exact match leaves the parameter alone and returns false, so callers learn whether
    // anything changed.
    if (strip.processor->getParam(index).value == value)
        return false;
    strip.processor->setParam(index, value, true, false);
    return true;
}
}

bool CorvaneProcessor::setDelayParameterFromControls(ControlStripValues strip)
{
    return setChannelParameter(strip, DelayAmountL, DelayAmountR, strip.delay);
}

bool CorvaneProcessor::setPolarityParameterFromControls(ControlStripValues strip)
{
    return setChannelParameter(strip, PolarityL, PolarityR, strip.polarity ? 1.0f : 0.0f);
}

bool CorvaneProcessor::setThisBypassParameterFromControls(ControlStripValues strip)
{
    return setChannelParameter(strip, BypassL, BypassR, strip.bypass ? 1.0f : 0.0f);
}

void CorvaneProcessor::setBypassParameterOnAll(bool on)
{
    // Sets both channels on every member of this instance's group, mono members included.
    forEachInGroup(getGroupId(), [on](CorvaneProcessor& p) {
        p.setParam(BypassL, on ? 1.0f : 0.0f, true, false);
        p.setParam(BypassR, on ? 1.0f : 0.0f, true, false);
    });
}

bool CorvaneProcessor::changeGroupReference(CorvaneProcessor* p, int channel)
{
    const juce::ScopedLock lock(registry().instancesLock);
    // Returns false if p is unregistered or already has this channel as its reference; only p's
    // code is written, and other members of the group keep theirs.
    if (! registry().instances.contains(p) || p->getReferenceCode() == channel + 1)
        return false;
    p->setParam(GroupReference, wholeNumberValue(channel + 1), true, false);
    return true;
}

juce::Array<juce::String> CorvaneProcessor::getUncorrelatedTrackNames()
{
    const juce::ScopedLock lock(registry().instancesLock);
    // Only the coordinator's list is read; an empty registry gives an empty array.
    if (auto* coordinator = registry().instances.getFirst())
        return coordinator->uncorrelatedTrackNames;
    return {};
}

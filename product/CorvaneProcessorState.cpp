// The product's own part of the host state (and of preset files): track
// name, group, reference and, from the coordinator, the group names.

#include "product/CorvaneProcessor.h"
#include "framework/processor/TaJuceSafeXml.h"
#include "product/CorvaneRegistry.h"

using namespace CorvaneParam;

namespace
{
// The chunk is well under a kilobyte; far larger text is not ours.
constexpr juce::int64 knMaxChunkBytes = 1024 * 1024;
}

void CorvaneProcessor::getPluginSpecificStateInformation(juce::MemoryBlock& out)
{
    auto& registry = CorvaneRegistry::get();
    const bool storesGroupNames = isCoordinator();

    juce::XmlElement state("StateInfo");
    state.setAttribute("Version", 2);
    {
        const juce::ScopedLock lock(registry.instancesLock);
        state.setAttribute("TrackName", trackName);
    }
    state.setAttribute("GroupID", getGroupId());
    state.setAttribute("GroupReference", getReferenceCode());
    state.setAttribute("StoredGroupNames", storesGroupNames ? 1 : 0);
    if (storesGroupNames)
    {
        const juce::ScopedLock lock(registry.groupNameLock);
        for (int g = 0; g < CorvaneRegistry::kNumGroups; ++g)
            state.setAttribute("GroupNames" + juce::String(g), registry.groupTrackingStrArray[g]);
    }

    auto format = juce::XmlElement::TextFormat().withoutHeader();
    format.lineWrapLength = 60;
    const auto text = state.toString(format);
    out.replaceAll(text.toRawUTF8(), text.getNumBytesAsUTF8());
}

void CorvaneProcessor::setPluginSpecificStateInformation(const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return;

    // Everything in this chunk belongs to the project (the track's name, its
    // group and role, the group names), not to a sound: a preset applied to an
    // instance, such as the default one when it is inserted, keeps them.
    if (isApplyingPreset())
        return;

    // Outside input (host projects, preset files, the controller's state):
    // checked before parsing, integers read without overflow.
    const auto state = TaJuceSafeXml::parseUtf8(data, size, knMaxChunkBytes, "Product state");
    if (state == nullptr)
    {
        juce::Logger::writeToLog("Product state: not read; track, group and reference kept");
        return;
    }

    const int version = TaJuceSafeXml::getClampedIntAttribute(*state, "Version", 0, 0, 1000000);
    auto& registry = CorvaneRegistry::get();
    {
        const juce::ScopedLock lock(registry.instancesLock);
        trackName = state->getStringAttribute("TrackName");
    }

    if (state->getBoolAttribute("StoredGroupNames", false))
    {
        {
            const juce::ScopedLock lock(registry.groupNameLock);
            for (int g = 0; g < CorvaneRegistry::kNumGroups; ++g)
                registry.groupTrackingStrArray.set(g, state->getStringAttribute("GroupNames" + juce::String(g)));
        }
        setUpdateDropdownOnAll(true);
    }

    if (version >= 2)
    {
        // Outside input: only groups that exist and a channel this instance has.
        bool groupOutOfRange = false, referenceOutOfRange = false;
        const int group = TaJuceSafeXml::getClampedIntAttribute(*state, "GroupID", 0, 0, CorvaneRegistry::kNumGroups - 1,
                                                                &groupOutOfRange);
        const int reference = TaJuceSafeXml::getClampedIntAttribute(*state, "GroupReference", 0, 0,
                                                                    juce::jmin(getNumChannels(), 2), &referenceOutOfRange);
        if (groupOutOfRange || referenceOutOfRange)
            juce::Logger::writeToLog("Product state: GroupID \"" + state->getStringAttribute("GroupID") + "\" or GroupReference \""
                                     + state->getStringAttribute("GroupReference") + "\" out of range; group "
                                     + juce::String(group) + ", reference " + juce::String(reference) + " taken");
        setParam(MyGroupID, (float) group / 1000.0f, true, false);
        setParam(GroupReference, (float) reference / 1000.0f, true, false);
    }
}

// The product's own part of the host state (and of preset files): track
// name, group, reference and, from the coordinator, the group names.

#include "product/CorvaneProcessor.h"
#include "product/CorvaneRegistry.h"

using namespace CorvaneParam;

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

    const auto text = juce::String::fromUTF8(static_cast<const char*>(data), size);
    const auto state = juce::XmlDocument::parse(text);
    if (state == nullptr)
    {
        juce::Logger::writeToLog("Host state: the product part is not XML; track, group and reference kept");
        return;
    }

    const int version = state->getIntAttribute("Version", 0);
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
        const int group = juce::jlimit(0, CorvaneRegistry::kNumGroups - 1, state->getIntAttribute("GroupID", 0));
        const int reference = juce::jlimit(0, juce::jmin(getNumChannels(), 2), state->getIntAttribute("GroupReference", 0));
        setParam(MyGroupID, (float) group / 1000.0f, true, false);
        setParam(GroupReference, (float) reference / 1000.0f, true, false);
    }
}

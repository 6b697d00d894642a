#pragma once

#include <JuceHeader.h>

// Spectra of one or more channels, shared by reference counting between the
// analysis steps that produce and read them. Bins are stored channel after
// channel and start zero-filled.
template <typename BinType>
class FreqDataStore : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<FreqDataStore>;

    explicit FreqDataStore(int numBinsToUse, int numChannelsToUse = 1)
        : numBins(juce::jmax(0, numBinsToUse)),
          numChannels(juce::jmax(0, numChannelsToUse))
    {
        data.calloc(static_cast<size_t>(numBins) * static_cast<size_t>(numChannels));
    }

    ~FreqDataStore() override = default;

    BinType* getChannel(int channel) noexcept
    {
        jassert(juce::isPositiveAndBelow(channel, numChannels));
        return data.get() + static_cast<size_t>(channel) * static_cast<size_t>(numBins);
    }

    const BinType* getChannel(int channel) const noexcept
    {
        jassert(juce::isPositiveAndBelow(channel, numChannels));
        return data.get() + static_cast<size_t>(channel) * static_cast<size_t>(numBins);
    }

    void clear() noexcept
    {
        data.clear(static_cast<size_t>(numBins) * static_cast<size_t>(numChannels));
    }

    juce::HeapBlock<BinType> data;
    const int numBins;
    const int numChannels;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FreqDataStore)
};

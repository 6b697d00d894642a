#pragma once

#include <JuceHeader.h>

// A plain delay-line base of the processor base. It only carries its ring
// (65536 samples plus one, zeroed at construction) and a position; nothing in
// this product reads or writes them. The members are private and prefixed so
// that they never clash with names in the processor classes derived from it.
template <typename SampleType>
class CDelayFilter
{
public:
    static constexpr int knDefaultDelayLineSize = 65536;

    CDelayFilter()
        : m_nDelayLineSize(knDefaultDelayLineSize)
    {
        m_delayLine.calloc((size_t) m_nDelayLineSize + 1);
    }

    virtual ~CDelayFilter() = default;   // the HeapBlock frees the ring

    int getDelayLineSize() const { return m_nDelayLineSize; }
    int getDelayLinePosition() const { return m_nDelayLinePosition; }
    const SampleType* getDelayLineData() const { return m_delayLine.get(); }

private:
    int m_nDelayLineSize = 0;
    int m_nDelayLinePosition = 0;
    juce::HeapBlock<SampleType> m_delayLine;

    JUCE_DECLARE_NON_COPYABLE(CDelayFilter)
};

#pragma once

#include <JuceHeader.h>

#include "framework/processor/TaJuceChannelUser.h"

// Base of the small reference-counted objects that the processor feeds on the
// audio thread and that displays read on the GUI side.
class TaJuceObserver : public juce::ReferenceCountedObject, public TaJuceChannelUser
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<TaJuceObserver>;

    TaJuceObserver() = default;
    ~TaJuceObserver() override = default;

    // Back to the state after construction.
    virtual void clear() = 0;

    const juce::String& getName() const { return m_strName; }
    void setName(const juce::String& name) { m_strName = name; }

private:
    juce::String m_strName;   // empty for meters

    JUCE_DECLARE_NON_COPYABLE(TaJuceObserver)
};

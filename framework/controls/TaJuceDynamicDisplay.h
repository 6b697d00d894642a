#pragma once

#include <JuceHeader.h>

// Mix-in of display widgets that follow a live source (a level meter, for
// example): the widget reads the source in its own render pass. The source
// is reference-counted, so it outlives a source change while a frame still
// draws it; change and read it through setSource and getSource, which hand
// it over between the message and the render thread.
class TaJuceDynamicDisplay
{
public:
    using SourcePtr = juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject>;

    TaJuceDynamicDisplay() = default;
    virtual ~TaJuceDynamicDisplay() = default;

    void setSource(SourcePtr source)
    {
        const juce::SpinLock::ScopedLockType sl(m_lockSource);
        std::swap(m_pSource, source);
        // The old source is released here, outside the lock.
    }

    // Any thread: holds the source for as long as the caller keeps the pointer.
    SourcePtr getSource() const
    {
        const juce::SpinLock::ScopedLockType sl(m_lockSource);
        return m_pSource;
    }

    // Any thread.
    template <typename Source>
    juce::ReferenceCountedObjectPtr<Source> getSourceAs() const
    {
        const auto source = getSource();
        return juce::ReferenceCountedObjectPtr<Source>(dynamic_cast<Source*>(source.get()));
    }

    SourcePtr m_pSource;
    juce::Colour m_colDisplay { juce::Colours::black };

private:
    mutable juce::SpinLock m_lockSource;
};

#pragma once

#include <JuceHeader.h>

// An analysis window computed once and applied to many frames.
class FFTWindow : public juce::ReferenceCountedObject
{
public:
    enum EWindowType : int
    {
        eRectangular = 0,
        eHamming = 1,
        eHann = 2,
        eBlackman = 3,
        eBlackmanHarris = 4
    };

    using Ptr = juce::ReferenceCountedObjectPtr<FFTWindow>;

    FFTWindow(int length, EWindowType type);
    ~FFTWindow() override;

    // Rebuilds the table from length and type. An unknown type leaves it zero-filled.
    void generateAndCacheWindow();

    // Multiplies the first `length` samples of every channel (fewer when the buffer is shorter).
    void applyWindow(juce::AudioBuffer<float>& buffer) const;

    // Multiplies `length` samples of data in place; data must hold at least that many.
    void applyWindow(float* data) const;

    int getLength() const noexcept { return length; }
    EWindowType getType() const noexcept { return type; }
    const float* getTable() const noexcept { return table.get(); }

private:
    juce::HeapBlock<float> table;
    int length;
    EWindowType type;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FFTWindow)
};

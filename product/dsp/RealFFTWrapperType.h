#pragma once

#include <JuceHeader.h>

// The working arrays of one frequency-domain operator: M samples on the time
// side and M values in the packed spectrum layout, both of FFTDataType.
// SampleType is the audio sample type the operator converts from and to.
template <typename FFTDataType, typename SampleType>
struct RealFFTWrapperType
{
    RealFFTWrapperType() = default;

    explicit RealFFTWrapperType(int fftSize)
        : size(juce::jmax(0, fftSize))
    {
        timeBuffer.calloc(static_cast<size_t>(size));
        freqBuffer.calloc(static_cast<size_t>(size));
    }

    int size = 0;
    juce::HeapBlock<FFTDataType> timeBuffer;
    juce::HeapBlock<FFTDataType> freqBuffer;

    JUCE_DECLARE_NON_COPYABLE(RealFFTWrapperType)
};

#pragma once

#include "product/dsp/FFTWindow.h"
#include "product/dsp/FreqDomainOperator.h"

// Finds where new sounds start in a recording by spectral flux: frame after
// frame, the summed rise of the magnitude spectrum over the previous frame is
// compared with the mean of its neighbourhood plus a floor.
//
// One call at a time per object. Never used on the audio thread.
class OnsetDetector : public FreqDomainOperator
{
public:
    // M: the FFT size, a length the FFT pool serves (the alignment uses 2048).
    explicit OnsetDetector(int M);
    ~OnsetDetector() override;

    // Sample positions of the onsets in channel 0 of `buffer`, ascending, each
    // a multiple of `hop`. Every frame that passes the threshold is reported,
    // so neighbouring frames can both appear. Empty for an empty buffer, a
    // buffer without channels, a hop that is not positive or larger than M.
    juce::Array<int> detectOnsets(const juce::AudioBuffer<float>& buffer, int hop);

private:
    FFTWindow onsetWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OnsetDetector)
};

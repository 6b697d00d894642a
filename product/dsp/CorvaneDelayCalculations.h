#pragma once

#include <JuceHeader.h>

#include "product/dsp/GCCPHATAlgorithm.h"
#include "product/dsp/OnsetDetector.h"

#include <atomic>
#include <map>

class CorvaneProcessor;

// One measured channel. Before conversion `delay` is the lag against the
// reference (positive: later); after it, the correction to apply.
struct CorvaneResult
{
    int delay = 0;
    bool inverted = false;
    float peak = 0.0f;
    CorvaneProcessor* processor = nullptr;
    bool correlationFound = false;
    int channelCode = 0;          // 0 mono; 1 first, 2 second channel of a stereo instance

    // Which of the instance's L and R parameters the result belongs to.
    int getChannelIdx() const { return channelCode == 2 ? 1 : 0; }
};

// The results of the last calculation, shared by the process. The running
// thread publishes its results in one step when it has measured every
// channel; readers and the start of a new cycle take the same lock.
struct CorvaneAlignmentResults
{
    static juce::Array<CorvaneResult> copy();
    static void replace(juce::Array<CorvaneResult> results);
    static void clear();
};

// The background thread that measures, for every channel taking part in an
// alignment, its lag and polarity against the group's reference channel:
// anchored on the reference's first onset, correlated by GCC-PHAT.
class AlignmentCalculator : public juce::Thread
{
public:
    static constexpr int kNumGroups = 16;

    struct InstanceAudio
    {
        int groupID = 0;
        juce::AudioBuffer<float> audio;
        CorvaneProcessor* processor = nullptr;
    };

    AlignmentCalculator();
    ~AlignmentCalculator() override;

    // Calculation thread.
    void run() override;

    // Lag and polarity of one channel of `inst` against channel 0 of `ref`.
    GccPhatResult calculateAlignment(const juce::AudioBuffer<float>& inst, int channel,
                                     const juce::AudioBuffer<float>& ref, int firstOnset);

    static juce::Array<CorvaneResult> convertAlignmentResultsToCorrections(const juce::Array<CorvaneResult>& results);

    // Filled by the coordinator before the thread starts; untouched while it runs.
    juce::AudioBuffer<float> referenceAudio;
    juce::Array<InstanceAudio> instanceAudio;
    bool groupEnabled[kNumGroups] = {};

    // Set when the cycle was cancelled or restarted: the running calculation
    // stops at the next channel and publishes nothing.
    std::atomic<bool> discardResults { false };

    const float correlationThreshold = 0.05f;

private:
    // Spectra of the reference's stretches by start position: every channel
    // is measured against the same few, so each is transformed once per run.
    struct ReferenceSpectra
    {
        std::map<int, GCCPHATAlgorithm::Spectrum::Ptr> byPosition;
    };

    GccPhatResult calculateAlignment(const juce::AudioBuffer<float>& inst, int channel,
                                     const juce::AudioBuffer<float>& ref, int firstOnset,
                                     ReferenceSpectra& referenceSpectra);
    const GCCPHATAlgorithm::Spectrum* referenceSpectrumAt(const float* refData, int position,
                                                          ReferenceSpectra& referenceSpectra);

    bool shouldStop() const { return threadShouldExit() || discardResults.load(); }

    GCCPHATAlgorithm gccPhat { 32768 };
    OnsetDetector onsetDetector { 2048 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AlignmentCalculator)
};

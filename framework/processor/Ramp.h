#pragma once

#include <JuceHeader.h>

#include <atomic>

// A per-channel gain that moves to a new target over a fixed number of
// samples, block by block: linear inside each block, continuous across blocks,
// exactly at the target at the end of the block that completes the ramp.
// Within a ramp each block covers the share of the whole ramp that has elapsed
// of the distance still remaining, so the approach is faster than a straight
// line (1 -> -1 over 500 samples in 100-sample blocks: 0.6, -0.04, -0.616,
// -0.9232, -1).
//
// A new target may come from any thread; the audio thread takes it up at the
// start of its next block, so a running block never changes course midway.
class Ramp
{
public:
    Ramp() = default;

    // Before processing starts: sets the ramp length and a steady gain.
    void init(int length, float gain);

    // Any thread: starts a new ramp from the gain reached so far, at the next block.
    void setTargetGain(float gain);

    // Runs on the audio thread: applies the gain to one channel of one block.
    void process(juce::AudioBuffer<float>& buffer, int channel);

    // Audio-thread view of the ramp (a target set since the last block shows
    // only after the next one).
    float getCurrentGain() const { return currentGain; }
    float getTargetGain() const { return targetGain; }
    int getLength() const { return length; }
    int getPosition() const { return position; }
    bool isRamping() const { return currentGain != targetGain; }

private:
    void takeUpRequestedTarget();

    int length = 1024;
    int position = 0;
    float currentGain = 0.0f;
    float targetGain = 0.0f;

    // Hand-over from the setter's thread to the audio thread: a new request
    // shows as a count the audio thread has not taken yet. Taking it is a
    // plain load, so a block pays no locked instruction (which would wait for
    // all the block's stores to land).
    std::atomic<float> requestedGain { 0.0f };
    std::atomic<juce::uint32> requestCount { 0 };
    juce::uint32 takenCount = 0;   // audio thread
};

#pragma once

#include "framework/processor/TaJuceObserverTimeDomainLevelSingleChannel.h"

#include <atomic>

// Peak meter of one channel selection. The audio thread folds each block's
// peak in; a display reads the level in dB once per frame, and the shown level
// falls back at a fixed rate after a peak (40 dB in 3 s) instead of dropping
// at once.
//
// Threads: observeBlock on the audio thread; getLevelDb on one reading thread
// (GUI or render); the peak is handed over atomically, so no block is lost
// between two readings.
class TaJuceObserverLevelMeter : public TaJuceObserverTimeDomainLevelSingleChannel
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<TaJuceObserverLevelMeter>;

    // Setting the fall rate to this switches the fall-back off.
    static constexpr float kfNoFallBack = 1000000.0f;

    explicit TaJuceObserverLevelMeter(int channel);
    ~TaJuceObserverLevelMeter() override = default;

    // Shown level -1000 dB, peaks 0.
    void clear() override;

    // Runs on the audio thread.
    void observeBlock(const juce::AudioBuffer<float>& block);

    // Runs on the audio thread: the same as observeBlock for a block whose
    // selected samples peak at blockPeak (a block of at least one sample), for
    // a caller that measured them already.
    void observePeak(float blockPeak);

    // Level in dB with fall-back; closes one measuring interval.
    float getLevelDb();
    // The same, measured as at `now` (tests and callers that keep their own clock).
    float getLevelDb(juce::Time now);

    // The level getLevelDb would return at `now`, without closing the
    // interval: any thread may look while the reading thread reads.
    float peekLevelDb(juce::Time now) const;

    // dB of the peak the last reading used; changes nothing.
    float getLevelWithoutBallisticsDb() const;

    void setFallRateDbPerSecond(float dbPerSecond) { fallRateDbPerSecond.store(dbPerSecond, std::memory_order_relaxed); }
    float getFallRateDbPerSecond() const { return fallRateDbPerSecond.load(std::memory_order_relaxed); }

private:
    // The peak `linear` in dB, or the level fallen since the last reading if higher.
    float levelWithFallBack(float linear, juce::Time now) const;

    float levelOffsetDb = 0.0f;
    std::atomic<float> peakSinceRead { 0.0f };
    std::atomic<juce::int64> lastReadTimeMs { 0 };
    std::atomic<float> shownLevelDb { 0.0f };
    const float floorLevelDb = -1000.0f;   // also marks "no block since the last reading"
    const float floorLevel = 0.0f;
    std::atomic<float> lastPeak { 0.0f };
    std::atomic<float> fallRateDbPerSecond { 13.333333f };
    const float fallDirection = 1.0f;

    JUCE_LEAK_DETECTOR(TaJuceObserverLevelMeter)
};

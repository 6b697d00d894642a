/*
 * Turns the peak of a chosen channel selection in each audio block into a dB level for display
 * that falls back at a set rate. The audio thread feeds peaks through observeBlock or observePeak,
 * which only ever raise peakSinceRead. A reading thread calls getLevelDb, which swaps the
 * floorLevelDb marker into peakSinceRead and keeps the peak it took in lastPeak. It then applies
 * the fall-back against the shownLevelDb and lastReadTimeMs left by the previous reading.
 * peekLevelDb and getLevelWithoutBallisticsDb read the same state without changing it.
 */
#include "framework/processor/TaJuceObserverLevelMeter.h"

#include "framework/processor/BlockPeak.h"
#include "framework/processor/TaJuceDecibels.h"

TaJuceObserverLevelMeter::TaJuceObserverLevelMeter(int initialChannel)
    : TaJuceObserverTimeDomainLevelSingleChannel(initialChannel),
      lastReadTimeMs(juce::Time::getCurrentTime().toMilliseconds())
{
    // lastReadTimeMs is already set in the initializer list, so the first reading measures its
    // fall-back from construction.
    clear();
}

void TaJuceObserverLevelMeter::clear()
{
    shownLevelDb.store(floorLevelDb, std::memory_order_relaxed);
    peakSinceRead.store(floorLevel, std::memory_order_relaxed);
    lastPeak.store(floorLevel, std::memory_order_relaxed);
}

// Runs on the audio thread.
void TaJuceObserverLevelMeter::observeBlock(const juce::AudioBuffer<float>& block)
{
    const int selection = getChannel();
    const int numChannels = block.getNumChannels();
    const int numSamples = block.getNumSamples();
    // An ignored or empty block leaves the pending peak as it was, so the next reading falls back
    // instead of seeing a zero peak.
    if (selection == kChannelNone || numSamples < 1)
        return;

    float blockPeak = 0.0f;
    if (selection == kChannelMid || selection == kChannelSide)
    {
        if (numChannels < 2)
            return;
        // The sign picks (first + second) x 0.5 for mid and (first - second) x 0.5 for side.
        blockPeak = BlockPeak::ofHalfSum(block.getReadPointer(0), block.getReadPointer(1), numSamples,
                                         selection == kChannelMid ? 1.0f : -1.0f);
    }
    else if (selection == kChannelAll)
    {
        if (numChannels < 1)
            return;
        for (int c = 0; c < numChannels; ++c)
            blockPeak = juce::jmax(blockPeak, BlockPeak::absolute(block.getReadPointer(c), numSamples));
    }
    else
    {
        // A plain index the block lacks, such as channel 3 of a stereo block, is ignored.
        if (selection < 0 || selection >= numChannels)
            return;
        blockPeak = BlockPeak::absolute(block.getReadPointer(selection), numSamples);
    }

    observePeak(blockPeak);
}

// Runs on the audio thread.
void TaJuceObserverLevelMeter::observePeak(float blockPeak)
{
    // Only a larger value replaces the peak; the reader may swap in its marker
    // at any moment, which the exchange loop simply compares against.
    float current = peakSinceRead.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads current, so the loop ends once the stored value is
    // at least blockPeak. The -1000 marker is below any absolute peak, so the first block after a
    // reading always replaces it.
    while (blockPeak > current
           && ! peakSinceRead.compare_exchange_weak(current, blockPeak, std::memory_order_release, std::memory_order_relaxed))
    {
    }
}

float TaJuceObserverLevelMeter::getLevelDb()
{
    return getLevelDb(juce::Time::getCurrentTime());
}

float TaJuceObserverLevelMeter::getLevelDb(juce::Time now)
{
    // Taking the peak and leaving the marker in one step: a block observed
    // while this reading runs counts for the next one.
    const float peak = peakSinceRead.exchange(floorLevelDb, std::memory_order_acq_rel);
    float linear = lastPeak.load(std::memory_order_relaxed);
    // The marker means no block arrived since the last reading, so the previous peak is reused and
    // the level keeps falling from it.
    if (peak != floorLevelDb)
    {
        linear = peak;
        lastPeak.store(peak, std::memory_order_relaxed);
    }

    // levelWithFallBack reads the previous shownLevelDb and lastReadTimeMs, so both are stored
    // only after it runs. The offset is added to the result only, so the fall-back works in
    // unshifted dB.
    const float shown = levelWithFallBack(linear, now);
    shownLevelDb.store(shown, std::memory_order_relaxed);
    lastReadTimeMs.store(now.toMilliseconds(), std::memory_order_relaxed);
    return shown + levelOffsetDb;
}

float TaJuceObserverLevelMeter::peekLevelDb(juce::Time now) const
{
    const float peak = peakSinceRead.load(std::memory_order_acquire);
    // This makes the same choice as getLevelDb, but with a load instead of an exchange, so the
    // pending peak stays for the reading thread.
    const float linear = peak != floorLevelDb ? peak : lastPeak.load(std::memory_order_relaxed);
    return levelWithFallBack(linear, now) + levelOffsetDb;
}

float TaJuceObserverLevelMeter::levelWithFallBack(float linear, juce::Time now) const
{
    const float level = TaJuce_gainToDb(linear);
    const float rate = getFallRateDbPerSecond();
    if (rate == kfNoFallBack)
        return level;

    const float elapsedMs = (float) (now.toMilliseconds() - lastReadTimeMs.load(std::memory_order_relaxed));
    // With rate 13.333 dB/s, shown -10 dB and 300 ms since the last reading, fallen = -10 - 300 x
    // 13.333 / 1000 = -14 dB. A new level of -30 dB then shows -14, and a level of -6 dB shows -6.
    const float fallen = shownLevelDb.load(std::memory_order_relaxed) + elapsedMs * fallDirection * rate / -1000.0f;
    return level * fallDirection < fallen * fallDirection ? fallen : level;
}

float TaJuceObserverLevelMeter::getLevelWithoutBallisticsDb() const
{
    return TaJuce_gainToDb(lastPeak.load(std::memory_order_relaxed)) + levelOffsetDb;
}

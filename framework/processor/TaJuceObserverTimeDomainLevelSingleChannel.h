#pragma once

#include "framework/processor/TaJuceObserverTimeDomainLevel.h"

#include <atomic>

// A level observer of one channel selection of the blocks it is fed.
class TaJuceObserverTimeDomainLevelSingleChannel : public TaJuceObserverTimeDomainLevel
{
public:
    // Channel selections besides a plain channel index.
    enum
    {
        kChannelNone = -1,    // ignore every block
        kChannelMid = 100,    // (first + second) x 0.5
        kChannelSide = 101,   // (first - second) x 0.5
        kChannelAll = 102     // every channel of the block
    };

    explicit TaJuceObserverTimeDomainLevelSingleChannel(int initialChannel) : channel(initialChannel) {}
    ~TaJuceObserverTimeDomainLevelSingleChannel() override = default;

    // Any thread; the audio thread sees the new selection from its next block.
    void setChannel(int newChannel) { channel.store(newChannel, std::memory_order_relaxed); }
    int getChannel() const { return channel.load(std::memory_order_relaxed); }

protected:
    std::atomic<int> channel;
};

#pragma once

#include <JuceHeader.h>

// A play head a test controls: playing or stopped, or giving no position at
// all, as some hosts do.
class TestPlayHead : public juce::AudioPlayHead
{
public:
    bool playing = true;
    bool givesPosition = true;
    juce::int64 samplePosition = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! givesPosition)
            return {};
        PositionInfo info;
        info.setIsPlaying(playing);
        info.setTimeInSamples(samplePosition);
        return info;
    }
};

#pragma once

#include "framework/controls/TaJuceControl.h"
#include "framework/controls/TaJuceDynamicDisplay.h"

#include <atomic>
#include <optional>

// The activity dot of a channel: grey while the channel is silent, turning
// orange as its input level rises to full scale. Its source is the channel's
// level meter.
class ReceivingAudioIcon : public TaJuceControl,
                           public TaJuceDynamicDisplay
{
public:
    ReceivingAudioIcon();

    // Render thread.
    void render(int elapsedMs) override;
    // While the level moves the dot's colour away from the one last drawn.
    bool isPictureAnimating() const override;

private:
    // The colour for the meter's level now; nothing without a meter.
    std::optional<juce::Colour> colourNow(bool readForFrame) const;

    std::atomic<juce::uint32> m_argbDrawn { 0 };
    std::atomic<bool> m_bDrawn { false };
};

#pragma once

#include "framework/controls/TaJuceControl.h"
#include "framework/controls/TaJuceDynamicDisplay.h"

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
};

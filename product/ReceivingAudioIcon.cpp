#include "product/ReceivingAudioIcon.h"

#include "framework/processor/TaJuceObserverLevelMeter.h"
#include "product/CorvanePalette.h"

ReceivingAudioIcon::ReceivingAudioIcon() : TaJuceControl({})
{
    setSize(2, 2);
    setName("Audio Icon");
}

// Render thread.
void ReceivingAudioIcon::render(int)
{
    // Holds the meter for the frame even if the message thread swaps it.
    const auto meter = getSourceAs<TaJuceObserverLevelMeter>();
    if (meter == nullptr)
        return;
    const float level = meter->getLevelDb();
    const float x = level < -40.0f ? -40.0f : juce::jmin(level, 0.0f);
    const float t = juce::jmin(1.0f, std::pow(std::abs(x) / 40.0f, 2.0f));
    const auto colour = interpolatedWith_TA(onCol, offCol, t);
    glFillEllipse({ 0, 0, getWidth(), getHeight() }, colour, colour, 0.0f, juce::MathConstants<float>::twoPi);
}

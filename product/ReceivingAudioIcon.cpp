/*
 * Colours a channel's activity dot by blending two palette colours according to its meter's level.
 * The render thread reads the meter, while isPictureAnimating only peeks; atomics hold the last
 * drawn colour and whether anything was drawn.
 */
#include "product/ReceivingAudioIcon.h"

#include "framework/processor/TaJuceObserverLevelMeter.h"
#include "product/CorvanePalette.h"

ReceivingAudioIcon::ReceivingAudioIcon() : TaJuceControl({})
{
    setSize(2, 2);
    setName("Audio Icon");
}

std::optional<juce::Colour> ReceivingAudioIcon::colourNow(bool readForFrame) const
{
    // Holds the meter for the call even if the message thread swaps it.
    const auto meter = getSourceAs<TaJuceObserverLevelMeter>();
    if (meter == nullptr)
        return std::nullopt;
    // Only frames read the meter; the pacer's look leaves its interval open.
    const auto now = juce::Time::getCurrentTime();
    const float level = readForFrame ? meter->getLevelDb(now) : meter->peekLevelDb(now);
    const float x = level < -40.0f ? -40.0f : juce::jmin(level, 0.0f);
    // Clamps the level to −40..0 dB and squares its share of 40 dB: 0 dB gives t = 0, −20 dB gives
    // 0.25, and −40 dB or below gives 1.
    const float t = juce::jmin(1.0f, std::pow(std::abs(x) / 40.0f, 2.0f));
    return interpolatedWith_TA(onCol, offCol, t);
}

bool ReceivingAudioIcon::isPictureAnimating() const
{
    const auto colour = colourNow(false);
    if (! colour.has_value())
        return m_bDrawn.load();
    return ! m_bDrawn.load() || colour->getARGB() != m_argbDrawn.load();
}

// Render thread.
void ReceivingAudioIcon::render(int)
{
    const auto maybeColour = colourNow(true);
    m_bDrawn = maybeColour.has_value();
    if (! maybeColour.has_value())
        return;
    const auto colour = *maybeColour;
    m_argbDrawn = colour.getARGB();
    glFillEllipse({ 0, 0, getWidth(), getHeight() }, colour, colour, 0.0f, juce::MathConstants<float>::twoPi);
}

#pragma once

#include "support/ChannelValues.h"

#include <JuceHeader.h>

#include <cmath>

// What tests through the built bundle know of the plug-in from the host's
// side: its parameter numbering, where its window shows what.
namespace HostedCorvane
{
// Host-side parameter indices (the product's own numbering).
constexpr int kDelayAmountL = 6, kPolarityL = 8;
constexpr float kMaxDelaySamples = 240000.0f;

// Where Align sits in the window: the middle of the group row, in the second
// of the row's two 86-pixel control columns (the row does not move with the
// number of tracks).
inline const juce::Point<int> kAlignCentre { 273, 74 };
// The top bar's grey, drawn along the window's top edge.
inline const juce::Colour kTopBar { (juce::uint8) 62, (juce::uint8) 62, (juce::uint8) 62 };

// The first channel's delay and polarity as the host reads them.
inline ChannelValues valuesOf(juce::AudioPluginInstance& plugin)
{
    const auto& params = plugin.getParameters();
    return { (int) std::nearbyint(params[kDelayAmountL]->getValue() * kMaxDelaySamples),
             params[kPolarityL]->getValue() != 0.0f };
}
} // namespace HostedCorvane

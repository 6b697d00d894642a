#pragma once

// Not JuceHeader.h: X-level readers include this beside Xlib.
#include <juce_graphics/juce_graphics.h>

#include <vector>

// One frame read back (from a canvas or from the screen), top row first.
struct GrabbedFrame
{
    int width = 0, height = 0;
    std::vector<juce::uint8> rgba;

    juce::Colour at(int x, int y) const
    {
        const auto* p = &rgba[(size_t) ((y * width + x) * 4)];
        return juce::Colour(p[0], p[1], p[2], p[3]);
    }
    bool operator==(const GrabbedFrame& other) const
    {
        return width == other.width && height == other.height && rgba == other.rgba;
    }
};

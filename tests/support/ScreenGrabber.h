#pragma once

#include "support/GrabbedFrame.h"

// Reads an area of the screen back from the X server, as a user would see
// it: the only way at the frames of an editor whose render hooks a test
// cannot reach (the product's own editor, an editor inside the bundle). The
// area must be on the screen and not covered by another window.
namespace ScreenGrabber
{
// Opaque pixels, top row first; an empty frame when the display or the area
// cannot be read.
GrabbedFrame grab(juce::Rectangle<int> screenArea);

juce::Image toImage(const GrabbedFrame& frame);
} // namespace ScreenGrabber

#pragma once

#include <JuceHeader.h>

// The product's embedded resources (images, font atlases), looked up by
// their exact name ("FONT_FontText10_png" for resources/fonts/FONT_FontText10.png).
// Returns the bytes and sets size to their count; returns null and sets size
// to 0 for a null, empty or unknown name, and in builds without resources.
const char* BinaryData_getNamedResource(const char* name, int& size);

// An embedded image decoded; an invalid image for a name that finds nothing.
juce::Image getNamedResourceImage(const char* name);

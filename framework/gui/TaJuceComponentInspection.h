#pragma once

#include <JuceHeader.h>

// Text views of the editor's component tree for the developer overlays: a dump
// of the whole tree and a one-line description of a component. They read
// positions, names and flags without locking: the overlays call them on the
// render thread inside the frame's render lock, which keeps the tree still.

// One line per component of the tree below and including c, depth first:
// "!" first for a visible component of zero width or height (it cannot be
// seen although it should be), then the tree lines, the name or "[no name]",
// "[type]" for a drawn component, "<invisible>" when hidden, the bounds in the
// top component's pixels and the local bounds. depthFlags holds one flag per
// ancestor level (set where that level has later siblings); isLast says that c
// is its parent's last child; parentOrigin is the parent's position in the top
// component. The lines go to JUCE's debug output.
void dumpComponentTree(juce::Component* c, juce::Array<bool> depthFlags, bool isLast, juce::Point<int> parentOrigin);

// The same lines appended to `lines`.
void dumpComponentTree(juce::Component* c, juce::Array<bool> depthFlags, bool isLast, juce::Point<int> parentOrigin,
                       juce::StringArray& lines);

// The overlay's line for one component: hidden and disabled marks, the name
// (or a drawn component's type), "[no editor]" for a drawn component not
// attached to an editor, the object's address, its position and size.
juce::String getStringOfComponent(juce::Component* comp);

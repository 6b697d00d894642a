#pragma once

// Not JuceHeader.h: its "using namespace juce" clashes with Xlib's names.
#include <juce_gui_basics/juce_gui_basics.h>

// Hides and shows a window the way hosts hide a closed plug-in window: the
// window system unmaps it and maps it again, and JUCE is never told (its
// components stay visible, its peer stays alive). Works on a test's own
// top-level window and on a host window holding an editor from a bundle.
class HostWindowHider
{
public:
    HostWindowHider();
    ~HostWindowHider();

    bool isAvailable() const { return m_pDisplay != nullptr; }

    // The window of the component's peer; false without one. Each call waits
    // until the X server has done it and runs the message loop briefly.
    bool hide(juce::Component& topLevel);
    bool show(juce::Component& topLevel);

private:
    bool setMapped(juce::Component& topLevel, bool mapped);

    void* m_pDisplay = nullptr; // Display*, kept out of this header
};

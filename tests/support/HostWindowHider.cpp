/*
 * Opens its own X connection and maps or unmaps a component's native window directly, without
 * telling JUCE. Each change is synced with the server, and then the message loop runs briefly so
 * JUCE can handle the events that follow.
 */
#include "support/HostWindowHider.h"

// Xlib comes after JUCE: its macros (None, Bool, ...) would break JUCE's headers.
#include <X11/Xlib.h>

HostWindowHider::HostWindowHider() : m_pDisplay(XOpenDisplay(nullptr))
{
}

HostWindowHider::~HostWindowHider()
{
    if (m_pDisplay != nullptr)
        XCloseDisplay(static_cast<Display*>(m_pDisplay));
}

bool HostWindowHider::hide(juce::Component& topLevel)
{
    return setMapped(topLevel, false);
}

bool HostWindowHider::show(juce::Component& topLevel)
{
    return setMapped(topLevel, true);
}

bool HostWindowHider::setMapped(juce::Component& topLevel, bool mapped)
{
    auto* display = static_cast<Display*>(m_pDisplay);
    auto* peer = topLevel.getPeer();
    if (display == nullptr || peer == nullptr)
        return false;
    // The peer's native handle is the X window id, cast through a pointer-sized integer.
    const auto window = (Window) (juce::pointer_sized_uint) peer->getNativeHandle();
    if (mapped)
        XMapWindow(display, window);
    else
        XUnmapWindow(display, window);
    XSync(display, False);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    return true;
}

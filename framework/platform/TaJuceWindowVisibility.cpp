// JUCE's X11 declarations come with Xlib's headers, which this file alone asks for.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "framework/platform/TaJuceWindowVisibility.h"

namespace
{
// Visibility flags only: Component::isShowing also asks the window system
// whether the window is minimised, one more round trip to the X server.
bool isVisibleUpToTheTop(const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}
}

bool TaJuceIsComponentOnScreen(const juce::Component& component)
{
    if (component.getWidth() <= 0 || component.getHeight() <= 0 || ! isVisibleUpToTheTop(component))
        return false;
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return false;
#if JUCE_LINUX || JUCE_BSD
    // One round trip: IsViewable means this window and all its ancestors up
    // to the root are mapped; a minimised (iconic) window is unmapped too.
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    if (display == nullptr)
        return ! peer->isMinimised();
    const juce::XWindowSystemUtilities::ScopedXLock xLock;
    XWindowAttributes attributes {};
    if (juce::X11Symbols::getInstance()->xGetWindowAttributes(display, (::Window) peer->getNativeHandle(), &attributes) == 0)
        return true;
    return attributes.map_state == IsViewable;
#else
    return ! peer->isMinimised();
#endif
}

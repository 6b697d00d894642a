/*
 * Forwards key presses to the X server through its XTest extension, on an X connection opened in
 * the constructor and closed in the destructor; isAvailable should hold before focus or
 * functionKey are used.
 */
#include "support/LocalXTestKeyboard.h"

// Xlib's macros clash with JUCE's names: keep it alone here.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdint>

namespace
{
// The header keeps the connection as void* so no Xlib type leaks into it; each call casts it back
// here.
Display* display(void* p)
{
    return static_cast<Display*>(p);
}
} // namespace

LocalXTestKeyboard::LocalXTestKeyboard() : m_pDisplay(XOpenDisplay(nullptr)) {}

LocalXTestKeyboard::~LocalXTestKeyboard()
{
    if (m_pDisplay != nullptr)
        XCloseDisplay(display(m_pDisplay));
}

bool LocalXTestKeyboard::isAvailable() const
{
    int event = 0, error = 0, major = 0, minor = 0;
    return m_pDisplay != nullptr && XTestQueryExtension(display(m_pDisplay), &event, &error, &major, &minor);
}

void LocalXTestKeyboard::focus(void* nativeWindow)
{
    // The native window handle arrives as a pointer and becomes an X Window id through an integer
    // of pointer width.
    XSetInputFocus(display(m_pDisplay), (Window) (std::uintptr_t) nativeWindow, RevertToParent, CurrentTime);
    // XSync flushes the request and waits, so the focus is set before the next fake key event.
    XSync(display(m_pDisplay), False);
}

void LocalXTestKeyboard::functionKey(int number, bool down)
{
    // The F-key keysyms are consecutive, so number 1 gives XK_F1 and number 5 gives XK_F5.
    const auto code = XKeysymToKeycode(display(m_pDisplay), (KeySym) (XK_F1 + number - 1));
    XTestFakeKeyEvent(display(m_pDisplay), code, down ? True : False, CurrentTime);
    XSync(display(m_pDisplay), False);
}

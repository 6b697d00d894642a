/*
 * Sends synthetic pointer and keyboard events to the X server through its XTest extension, over a
 * display connection opened on construction and closed on destruction. After sending, the actions
 * flush with XSync and then run JUCE's message loop for a while, so the events are dispatched
 * before the caller checks what they did. moveTo, press, release, scroll, type, fakeKey and
 * focusWindowAt return at once when there is no connection or no extension. click and drag are
 * built on press and release, and pressKey, keyDown and keyUp on fakeKey.
 */
#include "support/XTestInput.h"

// Xlib comes after JUCE: its macros (None, Bool, ...) would break JUCE's headers.
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace
{
// Casts the untyped pointer the header keeps back to Xlib's Display.
Display* dpy(void* p)
{
    return static_cast<Display*>(p);
}
}

XTestInput::XTestInput()
{
    // A null name makes Xlib connect to the display named in the DISPLAY environment variable; a
    // failed open leaves the object unavailable.
    auto* display = XOpenDisplay(nullptr);
    m_pDisplay = display;
    if (display == nullptr)
        return;
    int event = 0, error = 0, major = 0, minor = 0;
    // The extension's event and error bases and its version are not kept; only whether the server
    // has it matters.
    m_bHasXTest = XTestQueryExtension(display, &event, &error, &major, &minor) != 0;
}

XTestInput::~XTestInput()
{
    if (m_pDisplay != nullptr)
        XCloseDisplay(dpy(m_pDisplay));
}

void XTestInput::sync()
{
    // False for discard: this waits until the server has handled every request sent so far,
    // without dropping queued events.
    XSync(dpy(m_pDisplay), 0);
}

void XTestInput::settle(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

void XTestInput::modifierKeys(int modifiers, bool down)
{
    // Bit i of modifiers selects keys[i], so shift 1, control 2 and alt 4 match the Modifier enum;
    // shift | alt (5) sends Shift_L and Alt_L.
    const KeySym keys[] = { XK_Shift_L, XK_Control_L, XK_Alt_L };
    for (int i = 0; i < 3; ++i)
        if ((modifiers & (1 << i)) != 0)
            XTestFakeKeyEvent(dpy(m_pDisplay), XKeysymToKeycode(dpy(m_pDisplay), keys[i]), down ? 1 : 0, 0);
}

void XTestInput::moveTo(juce::Point<int> p)
{
    if (! isAvailable())
        return;
    // Screen -1 means the screen the pointer is on, and delay 0 sends the event at once.
    XTestFakeMotionEvent(dpy(m_pDisplay), -1, p.x, p.y, 0);
    sync();
    settle();
}

void XTestInput::press(juce::Point<int> p, int modifiers, int button)
{
    if (! isAvailable())
        return;
    XTestFakeMotionEvent(dpy(m_pDisplay), -1, p.x, p.y, 0);
    modifierKeys(modifiers, true);
    sync();
    // A short pause between the pointer and modifiers arriving and the button going down, so the
    // window already knows both when the press lands.
    settle(20);
    XTestFakeButtonEvent(dpy(m_pDisplay), (unsigned) button, 1, 0);
    sync();
    settle();
}

void XTestInput::release(juce::Point<int> p, int modifiers, int button)
{
    if (! isAvailable())
        return;
    XTestFakeMotionEvent(dpy(m_pDisplay), -1, p.x, p.y, 0);
    // The button goes up before the modifiers, the reverse of press, so the release is still seen
    // with them held.
    XTestFakeButtonEvent(dpy(m_pDisplay), (unsigned) button, 0, 0);
    modifierKeys(modifiers, false);
    sync();
    settle();
}

void XTestInput::click(juce::Point<int> p, int modifiers, int button)
{
    press(p, modifiers, button);
    release(p, modifiers, button);
}

void XTestInput::drag(juce::Point<int> from, juce::Point<int> to, int steps, int modifiers)
{
    press(from, modifiers);
    for (int i = 1; i <= steps; ++i)
    {
        // Linear steps that end exactly at to when i equals steps; integer division truncates the
        // points in between. Example: from (0,0) to (10,0) in 3 steps gives x = 3, 6, 10. With
        // steps of 0 or less there are no moves.
        const auto p = from + (to - from) * i / steps;
        XTestFakeMotionEvent(dpy(m_pDisplay), -1, p.x, p.y, 0);
        sync();
        settle(15);
    }
    release(to, modifiers);
}

void XTestInput::scroll(juce::Point<int> p, int steps)
{
    if (! isAvailable())
        return;
    XTestFakeMotionEvent(dpy(m_pDisplay), -1, p.x, p.y, 0);
    // In X, button 4 is wheel up and button 5 wheel down; each step is one press and release, and
    // zero steps send only the motion.
    const unsigned button = steps > 0 ? 4u : 5u;
    for (int i = 0; i < std::abs(steps); ++i)
    {
        XTestFakeButtonEvent(dpy(m_pDisplay), button, 1, 0);
        XTestFakeButtonEvent(dpy(m_pDisplay), button, 0, 0);
    }
    sync();
    settle();
}

void XTestInput::type(const juce::String& text)
{
    if (! isAvailable())
        return;
    auto* d = dpy(m_pDisplay);
    const auto shiftCode = XKeysymToKeycode(d, XK_Shift_L);
    for (auto c : text)
    {
        // Each character becomes a one-letter keysym name, which XStringToKeysym resolves for
        // letters and digits. Space and newline need their own names, and a character whose keysym
        // has no keycode is skipped.
        const char name[2] = { (char) c, 0 };
        KeySym sym = (c == ' ') ? XK_space : XStringToKeysym(name);
        if (c == '\n')
            sym = XK_Return;
        const auto code = XKeysymToKeycode(d, sym);
        if (code == 0)
            continue;
        // If the key's first level is a different keysym, the character lies on the shifted level
        // (for example 'A' on the key whose first level is 'a'), so Shift is held around it.
        const bool shifted = XkbKeycodeToKeysym(d, code, 0, 0) != sym;
        if (shifted)
            XTestFakeKeyEvent(d, shiftCode, 1, 0);
        XTestFakeKeyEvent(d, code, 1, 0);
        XTestFakeKeyEvent(d, code, 0, 0);
        if (shifted)
            XTestFakeKeyEvent(d, shiftCode, 0, 0);
        sync();
        settle(10);
    }
    settle();
}

void XTestInput::fakeKey(const char* keysymName, std::initializer_list<bool> downs)
{
    if (! isAvailable())
        return;
    auto* d = dpy(m_pDisplay);
    // An unknown name gives no keysym and a keycode of 0, so nothing is sent.
    const auto code = XKeysymToKeycode(d, XStringToKeysym(keysymName));
    if (code == 0)
        return;
    for (const bool down : downs)
        XTestFakeKeyEvent(d, code, down ? 1 : 0, 0);
    sync();
    settle();
}

void XTestInput::pressKey(const char* keysymName)
{
    fakeKey(keysymName, { true, false });
}

void XTestInput::keyDown(const char* keysymName)
{
    fakeKey(keysymName, { true });
}

void XTestInput::keyUp(const char* keysymName)
{
    fakeKey(keysymName, { false });
}

void XTestInput::focusWindowAt(juce::Point<int> p)
{
    if (! isAvailable())
        return;
    auto* d = dpy(m_pDisplay);
    // Translating root to root leaves x and y as the point, and child is the top-level window
    // containing it, or 0 over the bare root, in which case nothing is focused.
    Window root = DefaultRootWindow(d), child = 0;
    int x = 0, y = 0;
    // The top-level window under the point: JUCE's peer, which takes the keys.
    if (! XTranslateCoordinates(d, root, root, p.x, p.y, &x, &y, &child) || child == 0)
        return;
    // RevertToParent passes the focus to the parent if the window goes away; CurrentTime avoids a
    // timestamp that the server could reject as stale.
    XSetInputFocus(d, child, RevertToParent, CurrentTime);
    sync();
    settle();
}

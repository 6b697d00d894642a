#pragma once

// Not JuceHeader.h: its "using namespace juce" clashes with Xlib's names.
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <initializer_list>

// Clicks, drags, scrolls and types into real windows through the X test
// extension, as a user would: the events go through the X server, so they
// reach whatever window lies at the point, also an editor inside a plug-in
// bundle. Points are in screen coordinates. Each call flushes and then runs
// the message loop briefly so that JUCE sees the events.
class XTestInput
{
public:
    XTestInput();
    ~XTestInput();

    bool isAvailable() const { return m_pDisplay != nullptr && m_bHasXTest; }

    enum Modifier { none = 0, shift = 1, control = 2, alt = 4 };

    void moveTo(juce::Point<int> p);
    void click(juce::Point<int> p, int modifiers = none, int button = 1);
    void press(juce::Point<int> p, int modifiers = none, int button = 1);
    void release(juce::Point<int> p, int modifiers = none, int button = 1);
    // Press at from, move in steps to to, release there.
    void drag(juce::Point<int> from, juce::Point<int> to, int steps = 10, int modifiers = none);
    // Wheel steps at p: positive up, negative down.
    void scroll(juce::Point<int> p, int steps);
    // Types plain ASCII text into the window with the keyboard focus.
    void type(const juce::String& text);
    // Presses and releases one key named as X names it ("Escape", "Return", "F4").
    void pressKey(const char* keysymName);
    // Holds such a key down or lets it go, for code that polls the key state
    // in between.
    void keyDown(const char* keysymName);
    void keyUp(const char* keysymName);
    // Gives the window under p the keyboard focus (no window manager does).
    void focusWindowAt(juce::Point<int> p);

    // Lets JUCE's event loop read and dispatch what was sent.
    static void settle(int ms = 60);

private:
    void modifierKeys(int modifiers, bool down);
    // Sends the key's events, one for each of downs (none if X has no such key).
    void fakeKey(const char* keysymName, std::initializer_list<bool> downs);
    void sync();

    void* m_pDisplay = nullptr; // Display*, kept out of this header
    bool m_bHasXTest = false;
};

#pragma once

// Types keys into the focused window through the X test extension, on an X
// connection of its own. A minimal helper for the diagnostics window tests;
// a shared X test helper can take its place.
class LocalXTestKeyboard
{
public:
    LocalXTestKeyboard();
    ~LocalXTestKeyboard();

    // The display opened and the server offers the extension.
    bool isAvailable() const;
    // Gives the window the keyboard (without a window manager nothing else does).
    void focus(void* nativeWindow);
    // Function key F<number> down or up.
    void functionKey(int number, bool down);

private:
    void* m_pDisplay;

    LocalXTestKeyboard(const LocalXTestKeyboard&) = delete;
    LocalXTestKeyboard& operator=(const LocalXTestKeyboard&) = delete;
};

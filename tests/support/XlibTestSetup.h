#pragma once

// Installs, once per process, what Xlib needs before a window exists on a bare
// Xvfb: thread support, and an error handler that does not end the process
// (without a window manager JUCE provokes BadAtom errors).
void prepareXlibForTests();

// The first member of a window test's fixture, so that Xlib is ready before
// JUCE opens its display.
struct XlibFirst
{
    XlibFirst() { prepareXlibForTests(); }
};

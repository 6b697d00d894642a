#pragma once

// Installs, once per process, what Xlib needs before a window exists on a bare
// Xvfb: thread support, and an error handler that does not end the process
// (without a window manager JUCE provokes BadAtom errors).
void prepareXlibForTests();

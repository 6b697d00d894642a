#pragma once

#include <cstdlib>
#include <string>

// For tests that build editors and components without a window. JUCE's X11
// layer falls back to display :0 when DISPLAY is empty; on a test machine that
// can be another test's private Xvfb, and Xlib ends the process when that
// server goes away. A display name that cannot parse keeps JUCE off X
// entirely; it copes without a display. Construct before JUCE's GUI starts.
struct ScopedNoDisplay
{
    ScopedNoDisplay()
    {
        if (const char* old = std::getenv("DISPLAY"))
            m_previous = old;
        setenv("DISPLAY", ":no-display", 1);
    }
    ~ScopedNoDisplay()
    {
        if (! m_previous.empty())
            setenv("DISPLAY", m_previous.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

private:
    std::string m_previous;
};

#pragma once

#include <iostream>
#include <sstream>
#include <string>

// Captures what JUCE's debug output writes (it goes to std::cerr on Linux).
class ScopedDebugCapture
{
public:
    ScopedDebugCapture() : m_previous(std::cerr.rdbuf(m_captured.rdbuf())) {}
    ~ScopedDebugCapture() { std::cerr.rdbuf(m_previous); }

    std::string text() const { return m_captured.str(); }

private:
    std::ostringstream m_captured;
    std::streambuf* m_previous;
};

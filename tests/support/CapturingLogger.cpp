/*
 * Captures every juce::Logger line while the object lives. The constructor installs it as the
 * current logger and remembers the previous one, and the destructor puts that one back. logMessage
 * appends lines under the lock, and getLines returns a copy of them.
 */
#include "support/CapturingLogger.h"

CapturingLogger::CapturingLogger()
    : m_pPrevious(juce::Logger::getCurrentLogger())
{
    juce::Logger::setCurrentLogger(this);
}

CapturingLogger::~CapturingLogger()
{
    juce::Logger::setCurrentLogger(m_pPrevious);
}

juce::StringArray CapturingLogger::getLines() const
{
    const juce::ScopedLock sl(m_lock);
    return m_arrstrLines;
}

int CapturingLogger::countLinesContaining(const juce::StringArray& texts) const
{
    int nCount = 0;
    for (const auto& line : getLines())
    {
        // With an empty texts array bAll stays true, so every line is counted.
        bool bAll = true;
        for (const auto& text : texts)
            bAll = bAll && line.contains(text);
        nCount += bAll ? 1 : 0;
    }
    return nCount;
}

void CapturingLogger::logMessage(const juce::String& message)
{
    const juce::ScopedLock sl(m_lock);
    m_arrstrLines.add(message);
}

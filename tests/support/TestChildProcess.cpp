/*
 * Launches this same test binary, filtered to one test, and hands it a task through an environment
 * variable that is set only around the start call. The child is judged afterwards by its exit code
 * and by gtest's summary lines in its output.
 */
#include "support/TestChildProcess.h"

#include <cstdlib>

bool TestChildProcess::start(const juce::String& testName, const juce::String& task)
{
    const auto executable = juce::File::getSpecialLocation(juce::File::currentExecutableFile);

    // The child copies this process's environment when it starts.
    ::setenv(kszChildTaskVariable, task.toRawUTF8(), 1);
    const bool bStarted = m_process.start(juce::StringArray { executable.getFullPathName(), "--gtest_filter=" + testName });
    ::unsetenv(kszChildTaskVariable);
    return bStarted;
}

bool TestChildProcess::waitAndCheckPassed(int nTimeoutMs)
{
    // The output is collected before waiting, so waitAndCheckPassed and getOutput both work from
    // the same text.
    m_strOutput = m_process.readAllProcessOutput();
    if (!m_process.waitForProcessToFinish(nTimeoutMs))
    {
        m_process.kill();
        return false;
    }

    // gtest counts a skipped test as run, so the SKIPPED line is checked too. "1 test" also fails
    // when the filter matched no test or several.
    return m_process.getExitCode() == 0 && m_strOutput.contains("[  PASSED  ] 1 test")
           && !m_strOutput.contains("[  SKIPPED ]");
}

juce::String TestChildProcess::getTask()
{
    const char* szTask = std::getenv(kszChildTaskVariable);
    return szTask != nullptr ? juce::String(szTask) : juce::String();
}

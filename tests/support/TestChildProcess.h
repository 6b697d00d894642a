#pragma once

#include <JuceHeader.h>

// Runs one test of the current test binary in a child process, for what only
// a second process shows: a restart that reads values back from disk, or
// writers in separate processes. The child inherits the environment (HOME
// included); a test meant only for children skips itself unless the variable
// named by kszChildTaskVariable is set.
class TestChildProcess
{
public:
    static constexpr const char* kszChildTaskVariable = "CORVANE_CHILD_TASK";

    // Starts the binary with --gtest_filter=testName and the child-task
    // variable set to task. False when the process could not start.
    bool start(const juce::String& testName, const juce::String& task);

    // Waits for the child; true when it ran exactly that test and it passed.
    bool waitAndCheckPassed(int nTimeoutMs = 60000);

    const juce::String& getOutput() const { return m_strOutput; }

    // The task handed to this process, or empty when it is not such a child.
    static juce::String getTask();

private:
    juce::ChildProcess m_process;
    juce::String m_strOutput;
};

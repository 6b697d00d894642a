#pragma once

#include <JuceHeader.h>

#include <ostream>

// The command-line aligner: runs one plug-in instance per audio file in an
// in-process host, presses Align on the first (the reference), plays the
// files until the capture ends and reports what the plug-in set for every
// channel; optionally renders the corrected files.
//
// Exit codes: 0 done, 1 the alignment or writing failed, 2 bad arguments or
// input files (unreadable, empty, cut short, more than two channels, sample
// rates that differ, an output that would replace an input).
class CorvaneAlignTool
{
public:
    static constexpr int kExitOk = 0;
    static constexpr int kExitFailed = 1;
    static constexpr int kExitBadInput = 2;

    // args without the program name. Results go to out, messages to err.
    static int run(const juce::StringArray& args, std::ostream& out, std::ostream& err);

    static juce::String getUsage();
};

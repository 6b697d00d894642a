// corvane-align: aligns audio files with the plug-in, in-process.

#include "tools/corvane-align/CorvaneAlignTool.h"

#include <iostream>

int main(int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(juce::String::fromUTF8(argv[i]));

    return CorvaneAlignTool::run(args, std::cout, std::cerr);
}

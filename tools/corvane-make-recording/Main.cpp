// corvane-make-recording: writes the synthetic multi-microphone recording the
// tests use as WAV files, so the aligner can be tried on it.

#include "support/MultiMicRecording.h"

#include <iostream>

int main(int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juce;

    // Exactly one argument is accepted, and it must not look like an option. Exit code 2 matches
    // the aligner's bad-input code.
    if (argc != 2 || juce::String(argv[1]).startsWith("-"))
    {
        std::cerr << "usage: corvane-make-recording DIR\n"
                     "\n"
                     "Writes six seconds of a drum kit heard by four microphones at different\n"
                     "distances (one of them polarity-inverted), plus one unrelated track, as\n"
                     "24-bit 48 kHz mono WAV files into DIR.\n";
        return 2;
    }

    // A relative folder is taken from the current working directory.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile(juce::String::fromUTF8(argv[1]));
    const MultiMicRecording recording;
    // Any write failure exits with 1 and prints nothing on stdout.
    if (! recording.writeWavFiles(folder))
    {
        std::cerr << "corvane-make-recording: cannot write into '" << folder.getFullPathName() << "'\n";
        return 1;
    }

    for (int t = 0; t < recording.getNumTracks(); ++t)
    {
        const auto& track = recording.getTrack(t);
        // Paths are printed relative to the working directory, ready to pass to corvane-align.
        // Related tracks also show their lag and any polarity inversion.
        std::cout << folder.getChildFile(track.name + ".wav").getRelativePathFrom(juce::File::getCurrentWorkingDirectory());
        if (track.related)
            std::cout << "  lag " << track.lag << (track.inverted ? ", inverted" : "");
        else
            std::cout << "  unrelated";
        std::cout << "\n";
    }
    return 0;
}

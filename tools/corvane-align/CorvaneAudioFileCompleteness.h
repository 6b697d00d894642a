#pragma once

#include <JuceHeader.h>

// How much audio a file really holds against what it promises. A recorder
// that stopped or a copy cut short leaves a header that announces the whole
// take, and JUCE's readers fill the missing part with silence, so the cut has
// to be found in the file itself:
// - WAV and AIFF: the bytes after the start of the sample data against the
//   length the header announces;
// - FLAC: the samples that decode against the total in STREAMINFO;
// - Ogg Vorbis announces no length (the reader takes it from the last complete
//   page), so a cut shows only as a stream that stops before its
//   end-of-stream page; what it promises is then unknown.
class CorvaneAudioFileCompleteness
{
public:
    struct Result
    {
        bool complete = true;
        juce::int64 samplesHeld = 0;       // per channel
        juce::int64 samplesPromised = -1;  // per channel; -1 when the format states no length
    };

    // `reader` was made for `file`; its format picks the check. A format
    // without one, or a file the check cannot follow, counts as complete.
    static Result measure(const juce::File& file, const juce::AudioFormatReader& reader);
};

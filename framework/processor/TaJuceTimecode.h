#pragma once

#include <JuceHeader.h>

// Timecode frame rates as stored in the TimecodeFramerate parameters (n/1000).
enum FrameRateEnum
{
    frameRate23_976 = 0,     // labelled at 24 frames a second
    frameRate24 = 1,
    frameRate25 = 2,
    frameRate29_97DF = 3,
    frameRate29_97 = 4,
    frameRate30DF = 5,
    frameRate30 = 6,
    frameRate48 = 7,
    frameRate50 = 8,
    frameRate59_94DF = 9,
    frameRate59_94 = 10,
    frameRate60DF = 11,
    frameRate60 = 12,
    frameRate100 = 13,
    frameRate119_88DF = 14,
    frameRate119_88 = 15,
    frameRate120DF = 16,
    frameRate120 = 17,
    numFrameRates = 18
};

// Display names of codes 0..12 (the rates a host can report); use
// getFrameRateName for any code.
constexpr int numNamedFrameRates = 13;
extern const char* const g_szFrameRateNames[numNamedFrameRates];

// Name of any frame-rate code, "<unknown>" outside 0..17.
juce::String getFrameRateName(int rate);

// Frame count of a time for a rate, negated for negative times; fps receives
// the nominal frames a second of the labels (30 for 29.97). Drop-frame rates
// give the label count, so the result divides straight into hh:mm:ss:ff.
// An invalid rate gives 0 frames at 30 fps.
long long convertSecondsToFrames(double seconds, FrameRateEnum rate, int& fps);

// "hh:mm:ss:ff" ("...:fff" from 100 fps up), ";" before the frames of
// drop-frame rates, "-" in front of negative times.
juce::String getTimeAsStringTimecode(double seconds, FrameRateEnum rate);

// Timecode of a play position followed by the rate's name in brackets.
juce::String getTimecodeAsString(double blockStartSeconds, FrameRateEnum rate);

// The frame rate held by the TimecodeFramerate parameter. An invalid code falls
// back to the stored default, then to 30 fps; bNeedsWriteBack is then set and
// the caller writes frameRateToParamValue(result) into the parameter.
FrameRateEnum resolveTimecodeFramerate(float paramValue, float defaultParamValue, bool& bNeedsWriteBack);

// A rate code as the normalised parameter value (code / 1000, at most 1).
float frameRateToParamValue(int rate);

// The code for a frame rate reported by the host's play head; false for the
// types the plug-in does not follow (the current rate is then kept).
bool getFrameRateForHostType(juce::AudioPlayHead::FrameRateType type, FrameRateEnum& rate);

#include "framework/processor/TaJuceTimecode.h"

#include <cmath>

const char* const g_szFrameRateNames[numNamedFrameRates] = {
    "23.976 fps", "24 fps", "25 fps", "29.97 fps DF", "29.97 fps", "30 fps DF", "30 fps",
    "48 fps", "50 fps", "59.94 fps DF", "59.94 fps", "60 fps DF", "60 fps"
};

namespace
{
struct FrameRateInfo
{
    int nominalFps;          // labels per second
    int rateTimes100;        // frames per second x 100 at which time is counted
    int droppedPerMinute;    // labels skipped at the start of each minute but every tenth
    char separator;
    const char* name;
};

// 23.976 is counted at 24 and drops nothing (there is no drop-frame labelling
// at 24); the drop-frame rates skip 2 labels a minute per 30 nominal frames.
const FrameRateInfo frameRates[numFrameRates] = {
    { 24,  2400,  0, ';', "23.976 fps" },
    { 24,  2400,  0, ':', "24 fps" },
    { 25,  2500,  0, ':', "25 fps" },
    { 30,  2997,  2, ';', "29.97 fps DF" },
    { 30,  2997,  0, ':', "29.97 fps" },
    { 30,  3000,  2, ';', "30 fps DF" },
    { 30,  3000,  0, ':', "30 fps" },
    { 48,  4800,  0, ':', "48 fps" },
    { 50,  5000,  0, ':', "50 fps" },
    { 60,  5994,  4, ';', "59.94 fps DF" },
    { 60,  5994,  0, ':', "59.94 fps" },
    { 60,  6000,  4, ';', "60 fps DF" },
    { 60,  6000,  0, ':', "60 fps" },
    { 100, 10000, 0, ':', "100 fps" },
    { 120, 11988, 8, ';', "119.88 fps DF" },
    { 120, 11988, 0, ':', "119.88 fps" },
    { 120, 12000, 8, ';', "120 fps DF" },
    { 120, 12000, 0, ':', "120 fps" },
};

bool isValidRate(int rate)
{
    return rate >= 0 && rate < numFrameRates;
}

// Longer than any session; keeps the frame count far inside 64 bits.
constexpr double maxSeconds = 1.0e12;
}

juce::String getFrameRateName(int rate)
{
    if (! isValidRate(rate))
        return "<unknown>";
    if (rate < numNamedFrameRates)
        return g_szFrameRateNames[rate];
    return frameRates[rate].name;
}

long long convertSecondsToFrames(double seconds, FrameRateEnum rate, int& fps)
{
    if (! isValidRate(rate))
    {
        fps = 30;
        return 0;
    }

    const auto& info = frameRates[rate];
    fps = info.nominalFps;

    if (! std::isfinite(seconds))
        return 0;

    const double a = juce::jmin(std::abs(seconds), maxSeconds);

    // The rates are exact in hundredths; the tiny bias keeps whole frames whole
    // (600 s x 59.94 must be 35964 frames, not 35963.999...).
    long long frames = (long long) std::floor(a * info.rateTimes100 / 100.0 + 1.0e-7);

    if (info.droppedPerMinute > 0)
    {
        const long long k = info.droppedPerMinute;
        const long long perTenMinutes = (long long) info.nominalFps * 600 - 9 * k;
        const long long perMinute = perTenMinutes / 10;
        const long long q = frames / perTenMinutes;
        const long long m = frames % perTenMinutes;
        // Division truncates toward zero, so the first k frames of a ten-minute
        // block (m - k negative) skip nothing.
        frames += 9 * k * q + k * ((m - k) / perMinute);
    }

    return seconds < 0 ? -frames : frames;
}

juce::String getTimeAsStringTimecode(double seconds, FrameRateEnum rate)
{
    int fps = 30;
    const long long frames = convertSecondsToFrames(std::abs(seconds), rate, fps);
    const long long totalSeconds = frames / fps;
    const long long ff = frames % fps;
    const long long ss = totalSeconds % 60;
    const long long mm = (totalSeconds / 60) % 60;
    const long long hh = (totalSeconds / 3600) % 24;

    const char separator = isValidRate(rate) ? frameRates[rate].separator : ':';
    const int frameDigits = (isValidRate(rate) && rate >= frameRate100) ? 3 : 2;

    auto twoDigits = [](long long v) { return juce::String(v).paddedLeft('0', 2); };

    juce::String text;
    if (seconds < 0)
        text << "-";
    text << twoDigits(hh) << ":" << twoDigits(mm) << ":" << twoDigits(ss)
         << juce::String::charToString(separator) << juce::String(ff).paddedLeft('0', frameDigits);
    return text;
}

// Runs on the OpenGL render thread (diagnostics overlay).
juce::String getTimecodeAsString(double blockStartSeconds, FrameRateEnum rate)
{
    return getTimeAsStringTimecode(blockStartSeconds, rate) + " (" + getFrameRateName(rate) + ")";
}

FrameRateEnum resolveTimecodeFramerate(float paramValue, float defaultParamValue, bool& bNeedsWriteBack)
{
    bNeedsWriteBack = false;

    const int code = (int) (paramValue * 1000.0f + 0.5f);
    if (isValidRate(code))
        return (FrameRateEnum) code;

    const int stored = juce::jmin(1000, (int) (defaultParamValue * 1000.0f + 0.5f));
    bNeedsWriteBack = true;
    return isValidRate(stored) ? (FrameRateEnum) stored : frameRate30;
}

float frameRateToParamValue(int rate)
{
    return (float) juce::jmin(rate, 1000) / 1000.0f;
}

bool getFrameRateForHostType(juce::AudioPlayHead::FrameRateType type, FrameRateEnum& rate)
{
    switch (type)
    {
        case juce::AudioPlayHead::fps24:       rate = frameRate24;      return true;
        case juce::AudioPlayHead::fps25:       rate = frameRate25;      return true;
        case juce::AudioPlayHead::fps2997:     rate = frameRate29_97;   return true;
        case juce::AudioPlayHead::fps30:       rate = frameRate30;      return true;
        case juce::AudioPlayHead::fps2997drop: rate = frameRate29_97DF; return true;
        case juce::AudioPlayHead::fps30drop:   rate = frameRate30DF;    return true;
        default:                               return false;
    }
}

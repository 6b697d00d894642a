#pragma once

#include <JuceHeader.h>

#include <vector>

// A synthetic multi-microphone recording of one drum-like source: every
// related track hears the source at its own lag, level and polarity, through
// its own short room response, over a little noise; unrelated tracks play a
// steady sound of their own. The same options always give the same samples.
class MultiMicRecording
{
public:
    struct Track
    {
        juce::String name;      // file stem, e.g. "overhead"
        int lag = 0;            // samples the track hears the source later than the source's own clock
        float gain = 1.0f;      // level of the track's copy (before any safety scaling)
        bool inverted = false;  // polarity of the copy
        bool related = true;    // false: plays a source of its own
    };

    struct Options
    {
        double sampleRate = 48000.0;
        int numSamples = 6 * 48000;
        float noiseLevel = 0.003f;   // peak of the uniform noise on every track
        bool reverb = true;          // each track through its own sparse decaying room response
        juce::int64 seed = 1;
    };

    // The five tracks the tests and the README use: the reference at lag 0,
    // +300 inverted, -1200, +7000 and one unrelated track.
    static std::vector<Track> standardTracks();

    // n related tracks with lags spread over -1500..+7000 (every third
    // inverted), the first at lag 0; for benchmarks with many channels.
    static std::vector<Track> manyTracks(int n);

    MultiMicRecording(std::vector<Track> tracks, const Options& options);
    explicit MultiMicRecording(const Options& options) : MultiMicRecording(standardTracks(), options) {}
    MultiMicRecording() : MultiMicRecording(Options()) {}

    int getNumTracks() const { return (int) m_tracks.size(); }
    const Track& getTrack(int t) const { return m_tracks[(size_t) t]; }
    // One channel of getNumSamples() samples.
    const juce::AudioBuffer<float>& getAudio(int t) const { return m_audio[(size_t) t]; }
    // The factor the source was scaled by on this track, sign included.
    float getAppliedGain(int t) const { return m_appliedGain[(size_t) t]; }
    int getNumSamples() const { return m_options.numSamples; }
    double getSampleRate() const { return m_options.sampleRate; }

    // What an alignment should set: the latest related lag minus the
    // track's own lag; 0 for an unrelated track.
    int getExpectedCorrection(int t) const;

    // Two tracks as the left and right channels of one buffer.
    juce::AudioBuffer<float> makeStereo(int left, int right) const;

    // Writes every track as "<name>.wav" (24-bit) into folder; false on the first failure.
    bool writeWavFiles(const juce::File& folder) const;

    // Drum-like hits with sharp attacks at irregular intervals, the first at sample 0.
    static std::vector<float> makeDrumSource(int numSamples, double sampleRate, juce::int64 seed);
    // A steady, unrelated sound (a pad or a synth track): slowly swelling dark noise.
    static std::vector<float> makePadSource(int numSamples, double sampleRate, juce::int64 seed);

private:
    std::vector<Track> m_tracks;
    Options m_options;
    std::vector<juce::AudioBuffer<float>> m_audio;
    std::vector<float> m_appliedGain;
};

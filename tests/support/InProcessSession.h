#pragma once

#include <JuceHeader.h>

#include "product/CorvaneProcessor.h"

#include <memory>
#include <vector>

// A small host that runs several CorvaneProcessor instances in this process,
// one per track, the way a DAW does: each instance gets its bus layout, is
// prepared, hears its track block by block through a play head that reports
// the transport, and has its 50 ms timer called every 50 ms of audio (driven
// here, not by real time). Editor actions are the parameter writes the editor
// makes. Used by the end-to-end tests and by the command-line aligner.
//
// Everything is called from one thread, which plays the message thread and,
// inside process calls, the audio thread. A juce::ScopedJuceInitialiser_GUI
// must be alive.
class InProcessSession
{
public:
    explicit InProcessSession(double sampleRate = 48000.0, int blockSize = 512);
    ~InProcessSession();

    // A new instance with as many channels as `track` has (1 or 2), prepared
    // to play that track from the session's position. Returns its index.
    int addInstance(const juce::AudioBuffer<float>& track);
    // Destroys the instance as a host does when its track is deleted.
    void removeInstance(int instance);
    void setTrack(int instance, const juce::AudioBuffer<float>& track);
    // A host may stop calling an instance (a frozen or deactivated track).
    void setProcessed(int instance, bool processed);

    int getNumInstances() const { return (int) m_instances.size(); }
    CorvaneProcessor& getProcessor(int instance) const { return *m_instances[(size_t) instance]->processor; }
    CorvaneProcessor* getCoordinator() const;

    // Transport
    void setPlaying(bool playing);
    void setPosition(juce::int64 sample) { m_nPosition = sample; }
    juce::int64 getPosition() const { return m_nPosition; }
    double getSampleRate() const { return m_dSampleRate; }
    int getBlockSize() const { return m_nBlockSize; }

    // Processes numSamples of every instance in blocks (silence past a
    // track's end) and runs every instance's timer whenever 50 ms of audio
    // have passed. The position advances only while playing.
    void play(int numSamples);
    // The same without the timers (for audio run on another thread).
    void processAudioOnly(int numSamples);
    // One 50 ms tick of every instance's timer, in the order they were added.
    void runTimers();
    // One process call of one instance on `block`, in place, outside its
    // track (for rendering through a prepared instance). At most the block
    // size the instances were prepared with.
    void processInstance(int instance, juce::AudioBuffer<float>& block);

    // Outputs of every instance from now on, appended block by block.
    void startRecordingOutput();
    juce::AudioBuffer<float> getRecordedOutput(int instance) const;

    // Editor actions, on the message thread.
    void pressAlign(int instance);
    void pressCancel(int instance);
    void setGroup(int instance, int group);

    // True while any instance of the instance's group still captures.
    bool isGroupCapturing(int instance);
    // Plays until no instance of the group captures any more, at most maxSamples.
    bool playUntilCaptureEnds(int instance, int maxSamples);
    // Runs the timers until no calculation is running or waiting to be
    // applied and no group waits for one; false when that takes longer than
    // timeoutSeconds (wall clock; a hung calculation, not a slow one).
    bool waitForResults(double timeoutSeconds = 30.0);
    // Align pressed on `instance`, the group's capture played to its end
    // (at most 6 s), the results waited for.
    bool align(int instance);

    // What the alignment set.
    int getDelaySamples(int instance, int channel) const;
    bool isInverted(int instance, int channel) const;
    juce::Array<juce::String> getUncorrelatedTrackNames() const;

private:
    class PlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override;
        bool playing = true;
        juce::int64 position = 0;
        double sampleRate = 48000.0;
    };

    struct Instance
    {
        std::unique_ptr<CorvaneProcessor> processor;
        juce::AudioBuffer<float> track;
        std::vector<std::vector<float>> output;   // per channel, while recording
        bool processed = true;
    };

    void processBlocks(int numSamples, bool withTimers);

    double m_dSampleRate;
    int m_nBlockSize;
    int m_nTimerPeriodSamples;
    int m_nSamplesSinceTimer = 0;
    juce::int64 m_nPosition = 0;
    bool m_bRecording = false;
    PlayHead m_playHead;
    juce::AudioBuffer<float> m_block;
    juce::MidiBuffer m_midi;
    std::vector<std::unique_ptr<Instance>> m_instances;

    JUCE_DECLARE_NON_COPYABLE(InProcessSession)
};

#pragma once

#include <JuceHeader.h>

#include <atomic>

// The per-user switches of the diagnostics ("ShowDebugFeatures",
// "F9ScalesWindow") as the message thread last read them. Frames use only
// these values: the settings file may sit in a slow or network home folder,
// and a frame of one window must never wait for it (all windows share one
// render thread). The message thread reads the file again at most once a
// second, and at once when the file changes (a watch on its folder, where the
// system offers one), so a switch changed in the file works within a second.
// One object for the process while any editor exists: editors hold it through
// a juce::SharedResourcePointer. Message thread, apart from the getters.
class TaJuceDiagnosticsSwitches
{
public:
    // Reads the switches and starts watching the file.
    TaJuceDiagnosticsSwitches();
    ~TaJuceDiagnosticsSwitches();

    // Any thread: the values last read.
    static bool isDebugFeaturesOn() { return s_bDebugFeaturesOn.load(); }
    static bool isF9ScalingOn() { return s_bF9ScalesWindow.load(); }

    // Reads both switches from the file now.
    static void readNow();
    // Reads "ShowDebugFeatures" alone now and returns it.
    static bool readDebugFeaturesNow();

    // Reads again when a second has passed since the last read (by the
    // diagnostics' clock) or the file has changed since.
    void keepCurrent();

    // Reads of the file so far, on any thread (tests).
    static int getNumReads() { return s_nReads.load(); }

private:
    // Reads both switches now and notes when (message thread).
    void readAgain();
    void startWatching();
    void stopWatching();
    // True when a watch event names the settings file (or the watch ended).
    bool takeWatchEvents();

    int m_nWatchFd = -1;
    int m_nWatch = -1;
    bool m_bRegistered = false;
    juce::int64 m_nLastReadMs = 0;

    static inline std::atomic<bool> s_bDebugFeaturesOn { false };
    static inline std::atomic<bool> s_bF9ScalesWindow { false };
    static inline std::atomic<int> s_nReads { 0 };

    JUCE_DECLARE_NON_COPYABLE(TaJuceDiagnosticsSwitches)
};

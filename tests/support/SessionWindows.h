#pragma once

#include "support/FrameGrabber.h"
#include "support/ScreenGrabber.h"
#include "support/InProcessSession.h"

#include <functional>
#include <memory>
#include <vector>

// The plug-in window of every instance of an InProcessSession, open side by
// side on the display (Xvfb), as a user opens the windows of several tracks.
// The editors are made the way a host makes them and then run on their own:
// their 30 ms ticks and the render thread run whenever the message loop
// runs. Audio is played from the calling thread between slices of the
// message loop, so processing, the processors' timers and the editors
// interleave as in a host. Call everything from the message thread; destroy
// this before the session.
class SessionWindows
{
public:
    explicit SessionWindows(InProcessSession& session);
    ~SessionWindows();

    // Opens the editor of every instance that has none yet, each in its own window.
    void openAll();
    void closeAll();

    juce::AudioProcessorEditor& getEditor(int instance) const { return *m_editors[(size_t) instance]; }

    // The first component of that name in the instance's window, depth first; null when none.
    juce::Component* find(int instance, const juce::String& name) const;
    // The caption a button shows now (its current state's); empty when there is no such button.
    juce::String getCaption(int instance, const juce::String& buttonName) const;
    // Where a user would click the named component, in screen coordinates.
    juce::Point<int> getScreenCentre(int instance, const juce::String& name) const;
    // Whether the named component and all its parents are visible.
    bool isShowing(int instance, const juce::String& name) const;

    // Plays this much audio (with the processors' timers) and then runs the message loop for sliceMs.
    void playSlice(int numSamples, int sliceMs = 5);
    // The same with the processors' timers held back: audio flows, nothing
    // of the cycle advances on the message thread.
    void playAudioOnlySlice(int numSamples, int sliceMs = 5);
    // Plays slices until done() holds; false after timeoutMs of wall time.
    bool playUntil(const std::function<bool()>& done, int samplesPerSlice, int timeoutMs = 20000,
                   bool withTimers = true);

    // The window as the X server shows it; the window must be drawn and uncovered.
    GrabbedFrame grab(int instance) const;
    // Waits until the window's pixels show something other than black.
    bool waitUntilDrawn(int instance, int timeoutMs = 10000) const;

private:
    InProcessSession& m_session;
    std::vector<std::unique_ptr<juce::AudioProcessorEditor>> m_editors;

    JUCE_DECLARE_NON_COPYABLE(SessionWindows)
};

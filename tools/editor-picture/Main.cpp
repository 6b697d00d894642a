// corvane-editor-picture [PNG]: makes the README's picture of the plug-in
// window from a real frame. Three tracks of the synthetic recording play
// through three instances in one group, each with its window open; Align is
// pressed and the group aligned, the passage plays on, and the reference
// track's window is read back from the X server and written as a PNG
// (default docs/corvane-window.png). Run it under a display or Xvfb, from
// the repository's top folder:
//   tests/support/run-with-xvfb.sh build/tools/corvane-editor-picture docs/corvane-window.png

#include "product/CorvaneProcessor.h"
#include "support/InProcessSession.h"
#include "support/MultiMicRecording.h"
#include "support/SessionWindows.h"
#include "support/TemporaryHome.h"
#include "support/XlibTestSetup.h"

#include <cstdio>

namespace
{
int fail(const char* what)
{
    std::fprintf(stderr, "corvane-editor-picture: %s\n", what);
    return 1;
}
}

int main(int argc, char* argv[])
{
    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile(
        argc > 1 ? juce::String(argv[1]) : juce::String("docs/corvane-window.png"));
    if (std::getenv("DISPLAY") == nullptr)
    {
        std::fprintf(stderr, "corvane-editor-picture: no DISPLAY; run it under Xvfb\n");
        return 2;
    }

    prepareXlibForTests();
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home; // the user's own settings stay untouched
    InProcessSession session;

    // Overhead (the reference), snare bottom (later, inverted) and kick (earlier).
    const MultiMicRecording recording;
    const char* names[] = { "Overhead", "Snare Btm", "Kick" };
    for (int t = 0; t < 3; ++t)
    {
        session.addInstance(recording.getAudio(t));
        ControlStripValues strip;
        strip.processor = &session.getProcessor(t);
        strip.trackName = names[t];
        session.getProcessor(t).changeChannelName(strip);
    }

    int result = 0;
    {
        SessionWindows windows(session);
        windows.openAll();
        for (int i = 0; i < 3; ++i)
            if (! windows.waitUntilDrawn(i))
                return fail("a window drew nothing");

        session.pressAlign(0);
        if (! windows.playUntil([&] { return ! session.isGroupCapturing(0); }, 2400))
            return fail("the capture did not end");
        if (! session.waitForResults()
            || ! FrameGrabber::waitUntil([&] { return windows.getCaption(0, "Align button") == "Align"; }))
            return fail("the alignment did not finish");

        // The passage plays again, so the activity dots are lit.
        session.setPosition(48000);
        for (int slice = 0; slice < 20; ++slice)
            windows.playSlice(2400, 30);

        const auto frame = windows.grab(0);
        if (frame.width == 0)
            return fail("the window could not be read back");
        output.getParentDirectory().createDirectory();
        juce::FileOutputStream stream(output);
        if (! stream.openedOk() || ! stream.setPosition(0) || ! stream.truncate().wasOk()
            || ! juce::PNGImageFormat().writeImageToStream(ScreenGrabber::toImage(frame), stream))
            result = fail("the picture could not be written");
        else
            std::printf("%s: %d x %d\n", output.getFullPathName().toRawUTF8(), frame.width, frame.height);
    }
    return result;
}

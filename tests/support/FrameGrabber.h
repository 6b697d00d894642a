#pragma once

#include "support/GrabbedFrame.h"
#include "support/GuiTestEditor.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// Reads frames of a test editor's canvas back with glReadPixels from its
// post-render hook, and drives the message loop while a test waits for
// frames. Attach before the editor is on the desktop.
class FrameGrabber
{
public:
    FrameGrabber(TaJuceEditorBase& editor, FrameHook& hook);
    // An editor that is its own frame hook (GuiTestEditor and the like).
    template <typename Editor>
    explicit FrameGrabber(Editor& editor) : FrameGrabber(editor, editor)
    {
    }

    // Runs the message loop until done() or the timeout.
    static bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);
    // Asks for frames until count more have been drawn: a window at rest
    // draws none by itself.
    bool waitFrames(int count);
    // The next frame drawn after everything changed before the call.
    GrabbedFrame grab();

    // Reads back the next frame the window draws by itself, asking for none.
    void captureNextFrame();
    std::optional<GrabbedFrame> capturedFrame();

    // How many of the texture names are still alive in the context.
    int liveTextureNames(std::vector<GLuint> names);

private:
    // Render thread.
    void readBack();

    TaOglComponent& m_canvas;
    FrameHook& m_hook;
    std::mutex m_mutex;
    bool m_bWantFrame = false;
    std::optional<GrabbedFrame> m_frame;
    std::vector<GLuint> m_namesToCheck;
    std::optional<int> m_nLiveNames;
};

// Whether two colours are within tolerance in each of red, green and blue.
::testing::AssertionResult coloursNear(juce::Colour actual, juce::Colour expected, int tolerance = 2);

/*
 * Lets a test on the message thread get pixels and texture state from the render thread. The
 * constructor installs readBack as the editor's post-render hook. Test-side calls post a request
 * under the mutex, then run the message loop and ask the canvas for frames until readBack, at the
 * end of some frame, has stored the answer. Pixels come back flipped so the top row is first.
 */
#include "support/FrameGrabber.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace juce::gl;

FrameGrabber::FrameGrabber(TaJuceEditorBase& editor, FrameHook& hook) : m_canvas(editor.m_oglComponent), m_hook(hook)
{
    // The hook captures this, so the grabber must outlive every frame the editor draws while it is
    // attached.
    m_hook.onPostRender = [this] { readBack(); };
}

// Render thread.
void FrameGrabber::readBack()
{
    std::lock_guard<std::mutex> l(m_mutex);
    auto& canvas = m_canvas;
    if (m_bWantFrame)
    {
        GrabbedFrame f;
        const double scale = canvas.getOpenGLContext().getRenderingScale();
        // Sizes are in physical pixels: a 200-pixel-wide canvas at rendering scale 2 reads back
        // 400 columns.
        f.width = juce::roundToInt(canvas.getWidth() * scale);
        f.height = juce::roundToInt(canvas.getHeight() * scale);
        std::vector<juce::uint8> bottomUp((size_t) (f.width * f.height * 4));
        // Pack alignment 1 keeps rows tightly packed, so each row is exactly width*4 bytes, as the
        // row copy below assumes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        f.rgba.resize(bottomUp.size());
        // glReadPixels returns the bottom row first; row y of the result takes row height-1-y, so
        // with height 3, rows 0, 1 and 2 come from 2, 1 and 0.
        for (int y = 0; y < f.height; ++y)
            std::memcpy(&f.rgba[(size_t) (y * f.width * 4)], &bottomUp[(size_t) ((f.height - 1 - y) * f.width * 4)],
                        (size_t) f.width * 4);
        m_frame = std::move(f);
        m_bWantFrame = false;
    }
    // glIsTexture asks the current GL context, which is current here inside the post-render hook;
    // the message thread cannot ask it directly.
    if (! m_namesToCheck.empty())
    {
        int live = 0;
        for (auto name : m_namesToCheck)
            live += glIsTexture(name) ? 1 : 0;
        m_nLiveNames = live;
        m_namesToCheck.clear();
    }
}

bool FrameGrabber::waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

bool FrameGrabber::waitFrames(int count)
{
    // Counted from the total at the call, so frames drawn before it do not count.
    const int target = m_hook.m_nFrames + count;
    return waitUntil([&] {
        if (m_hook.m_nFrames >= target)
            return true;
        m_canvas.requestFrame();
        return false;
    });
}

void FrameGrabber::captureNextFrame()
{
    std::lock_guard<std::mutex> l(m_mutex);
    m_frame.reset();
    m_bWantFrame = true;
}

std::optional<GrabbedFrame> FrameGrabber::capturedFrame()
{
    std::lock_guard<std::mutex> l(m_mutex);
    return m_frame;
}

GrabbedFrame FrameGrabber::grab()
{
    waitFrames(2); // what changed before the call is drawn
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_frame.reset();
        m_bWantFrame = true;
    }
    GrabbedFrame f;
    const bool got = waitUntil([&] {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            if (m_frame)
            {
                f = *m_frame;
                return true;
            }
        }
        m_canvas.requestFrame();
        return false;
    });
    // On timeout the test fails, but a 0x0 frame is still returned.
    EXPECT_TRUE(got) << "no frame was rendered";
    return f;
}

int FrameGrabber::liveTextureNames(std::vector<GLuint> names)
{
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_nLiveNames.reset();
        m_namesToCheck = std::move(names);
    }
    // Stays -1 when no frame checked the names before the timeout.
    int live = -1;
    EXPECT_TRUE(waitUntil([&] {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            if (m_nLiveNames)
            {
                live = *m_nLiveNames;
                return true;
            }
        }
        m_canvas.requestFrame();
        return false;
    }));
    return live;
}

::testing::AssertionResult coloursNear(juce::Colour actual, juce::Colour expected, int tolerance)
{
    // The largest single-channel difference decides and alpha is ignored: (10,10,10) against
    // (12,9,10) differs by 2 and passes the default tolerance.
    const int d = juce::jmax(std::abs(actual.getRed() - expected.getRed()), std::abs(actual.getGreen() - expected.getGreen()),
                             std::abs(actual.getBlue() - expected.getBlue()));
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.toDisplayString(false) << ", expected "
                                         << expected.toDisplayString(false);
}

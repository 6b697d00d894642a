/*
 * Draws a busy-indicator animation as a strip of pre-rendered frames and steps through it one
 * frame per draw. ImageGeneratorThread renders the strip off the GUI threads whenever request()
 * changes the size or arc colour. It hands the finished strip to its listeners on its own thread.
 * TaJuceBusyIcon stores the strip under m_csLock and walks a small state machine (idle, intro,
 * loop, outro) that setBusy() changes and internalDraw() advances. TaJuceOglBusyIcon draws the
 * same frames as a sub-rectangle of a texture from the OpenGL render thread, with no timer.
 */
#include "framework/controls/TaJuceBusyIcon.h"

#include "framework/gui/TaOglComponent.h"

using namespace juce::gl;

namespace TaJuceBusyIconNamespace
{
namespace
{
constexpr int kRow0Frames = 30;
constexpr int kRow1Frames = 60;
}

ImageGeneratorThread::ImageGeneratorThread() : juce::Thread("GeneratorThread")
{
}

ImageGeneratorThread::~ImageGeneratorThread()
{
    // Stopping here ends the thread before the members it reads are destroyed.
    stop();
}

void ImageGeneratorThread::stop()
{
    // The exit flag is set before the wake-up so that run(), on waking, sees it and leaves the
    // loop rather than sleeping again.
    signalThreadShouldExit();
    m_wakeUp.signal();
    // A run checks for exit after every frame: this is short.
    stopThread(10000);
}

void ImageGeneratorThread::request(int size, juce::Colour arc)
{
    {
        // Size, colour and counter change together under the spin lock, so run() never reads a
        // size from one request with the colour of another.
        const juce::SpinLock::ScopedLockType sl(m_lockRequest);
        m_nSize = size;
        m_colArc = arc;
        // Each call makes a new request number, even for an unchanged size and colour. A run in
        // progress then sees a mismatch and stops early.
        ++m_nRequest;
        // Set before the thread is woken, so isRendering() already reports true on return and the
        // icon stops drawing the old strip at once.
        m_bRendering = true;
    }
    if (! isThreadRunning())
        startThread();
    // A JUCE WaitableEvent stays signalled until a wait consumes it, so a signal sent just before
    // run() reaches wait() is not lost.
    m_wakeUp.signal();
}

int ImageGeneratorThread::getSize() const
{
    const juce::SpinLock::ScopedLockType sl(m_lockRequest);
    return m_nSize;
}

juce::Colour ImageGeneratorThread::getColour() const
{
    const juce::SpinLock::ScopedLockType sl(m_lockRequest);
    return m_colArc;
}

void ImageGeneratorThread::run()
{
    while (! threadShouldExit())
    {
        int size = 0;
        juce::Colour arc;
        juce::uint32 request = 0;
        {
            const juce::SpinLock::ScopedLockType sl(m_lockRequest);
            size = m_nSize;
            arc = m_colArc;
            request = m_nRequest;
        }
        // Nothing new since the last delivered strip: sleep without a timeout until request() or
        // stop() signals.
        if (request == m_nRequestDone)
        {
            // Asleep until a request or the end signals: an idle icon costs nothing.
            m_wakeUp.wait(-1);
            continue;
        }

        juce::Image strip;
        // A size of 0 skips rendering, and an invalid image is delivered as the strip.
        if (size > 0 && ! renderStrip(size, arc, request, strip))
            continue; // cut short by a newer request or by the end

        {
            const juce::SpinLock::ScopedLockType sl(m_lockRequest);
            // Rechecked after rendering, because a request may have arrived after the last frame's
            // check. The loop then starts over with the new values without marking this one done.
            if (m_nRequest != request)
                continue; // outdated: render again
            m_nRequestDone = request;
        }
        // Called outside the spin lock, because listeners take their own locks and may copy a
        // large image.
        m_generatorListeners.call([this, &strip](Listener& l) { l.imageCreated(this, strip); });
        {
            const juce::SpinLock::ScopedLockType sl(m_lockRequest);
            // Cleared only if no newer request came in during the listener call; otherwise the
            // next pass keeps it set.
            if (m_nRequest == m_nRequestDone)
                m_bRendering = false;
        }
    }
}

bool ImageGeneratorThread::renderStrip(int size, juce::Colour arc, juce::uint32 request, juce::Image& strip)
{
    // Polled before each frame so that a new request or stop() throws away a stale run within one
    // frame.
    const auto cutShort = [this, request] {
        const juce::SpinLock::ScopedLockType sl(m_lockRequest);
        return threadShouldExit() || m_nRequest != request;
    };
    m_nPhase = 0;
    m_fStrokeWidth = (float) size * 0.1f;
    juce::Image frame(juce::Image::ARGB, size, size, true);
    // The strip is 60 frames wide and two rows high. For size 40 it is 2400 by 80 pixels, and
    // frame f of row r sits at (40 f, 40 r).
    strip = juce::Image(juce::Image::ARGB, kRow1Frames * size, 2 * size, true);
    juce::Graphics stripGraphics(strip);

    // Phases 0 to 2 each draw 10 frames (i from 0 to 9), filling row 0 with 30 frames. Phase 3
    // draws 60 frames into row 1.
    const int lastFrame[4] = { 9, 9, 9, kRow1Frames - 1 };
    int row = 0, column = 0;
    for (m_nPhase = 0; m_nPhase < 4; ++m_nPhase)
    {
        for (int i = 0; i <= lastFrame[m_nPhase]; ++i)
        {
            if (cutShort())
                return false;
            frame.clear(frame.getBounds());
            {
                juce::Graphics g(frame);
                switch (m_nPhase)
                {
                    case 0:
                        renderDots(g, size, size, 0.0f);
                        // The letter fades from full opacity at i = 0 to none at i = 9 while the
                        // dots stay still.
                        renderT(g, size, size, (float) (9 - i) / 9.0f);
                        break;
                    case 1: renderDots(g, size, size, (float) i / 10.0f); break;
                    case 2: renderCircle(g, size, size, (float) i / 10.0f); break;
                    default:
                        renderCircle(g, size, size, 1.0f);
                        // i / 60 gives one full turn of the arc across row 1, so the loop wraps
                        // without a jump.
                        renderArc(g, size, size, (float) i / (float) kRow1Frames, arc);
                        break;
                }
            }
            stripGraphics.drawImageAt(frame, column * size, row * size);
            ++column;
        }
        // After the third phase, drawing moves to the start of row 1, where the arc frames go.
        if (m_nPhase == 2)
        {
            row = 1;
            column = 0;
        }
    }
    return true;
}

void ImageGeneratorThread::renderDots(juce::Graphics& g, int w, int h, float t)
{
    const float fw = (float) w, fh = (float) h, d = 0.2f * fw;
    // The two outer dots fade out as t goes from 0 to 1.
    g.setColour(juce::Colours::white.withAlpha(1.0f - t));
    g.fillEllipse(0.1f * fw, 0.1f * fw, d, d);
    g.fillEllipse(0.1f * fw, fh - 0.3f * fw, d, d);
    const float y = fh / 2.0f - 0.1f * fw;
    // The middle dot slides from x = 0.1 w at t = 0 to 0.4 w at t = 1. Since it is 0.2 w wide, it
    // ends centred.
    const float x = 0.1f * fw + t * (fw / 2.0f - 0.1f * fw - 0.1f * fw);
    g.setColour(juce::Colours::grey);
    g.fillEllipse(x, y, d, d);
}

void ImageGeneratorThread::renderT(juce::Graphics& g, int w, int h, float alpha)
{
    g.setColour(juce::Colours::white.withAlpha(alpha));
    // DejaVu Sans stands in for the letter's font wherever it is installed.
    g.setFont(juce::Font("DejaVu Sans", 0.85f * (float) h, juce::Font::plain));
    g.drawText("T", juce::Rectangle<float>(0.3f * (float) w, 0.0f, 0.7f * (float) w, (float) h), juce::Justification(36));
}

void ImageGeneratorThread::renderCircle(juce::Graphics& g, int w, int h, float t)
{
    const float fw = (float) w, fh = (float) h, s = m_fStrokeWidth;
    const juce::Rectangle<float> big(s, s, juce::jmax(0.0f, fw - 2.0f * s), juce::jmax(0.0f, fh - 2.0f * s));
    const juce::Rectangle<float> small(fw / 2.0f - 0.05f * fw, fh / 2.0f - 0.05f * fw, 0.1f * fw, 0.1f * fw);
    // Linear blend from a dot of 0.1 w at the centre (t = 0) to the full ring inset by the stroke
    // width (t = 1).
    const juce::Rectangle<float> r(big.getX() * t + small.getX() * (1.0f - t), big.getY() * t + small.getY() * (1.0f - t),
                                   big.getWidth() * t + small.getWidth() * (1.0f - t),
                                   big.getHeight() * t + small.getHeight() * (1.0f - t));
    g.setColour(juce::Colours::grey);
    // The stroke width also blends, from 0.1 w to s. Here s is 0.1 of the size, so on a square
    // frame the two ends are equal.
    g.drawEllipse(r, s * t + 0.1f * fw * (1.0f - t));
}

void ImageGeneratorThread::renderArc(juce::Graphics& g, int w, int h, float t, juce::Colour arc)
{
    const float s = m_fStrokeWidth;
    const juce::Rectangle<float> r(s, s, juce::jmax(0.0f, (float) w - 2.0f * s), juce::jmax(0.0f, (float) h - 2.0f * s));
    juce::Path path;
    const float start = juce::MathConstants<float>::twoPi * t;
    // A quarter-turn arc along the same rectangle as the full ring, starting at the angle t of a
    // full turn.
    path.addArc(r.getX(), r.getY(), r.getWidth(), r.getHeight(), start, start + juce::MathConstants<float>::halfPi, true);
    g.setColour(arc);
    g.strokePath(path, juce::PathStrokeType(s));
}
} // namespace TaJuceBusyIconNamespace

//==============================================================================
TaJuceBusyIcon::TaJuceBusyIcon()
{
    m_generator.addListener(this);
    // A 16 ms timer posts about 60 repaints a second, each advancing one animation step.
    startTimer(16);
}

TaJuceBusyIcon::~TaJuceBusyIcon()
{
    stopTimer();
    // Cancelled before the generator stops, so no repaint queued by a late strip reaches a
    // component being destroyed.
    m_repainter.cancelPendingUpdate();
    m_generator.stop();
}

void TaJuceBusyIcon::setColour(const juce::Colour& colour)
{
    if (colour != m_generator.getColour())
        m_generator.request(m_generator.getSize(), colour);
}

void TaJuceBusyIcon::resized()
{
    // The icon is square: the smaller side of the bounds decides the frame size.
    const int size = juce::jmin(getWidth(), getHeight());
    if (size != m_generator.getSize())
        m_generator.request(size, m_generator.getColour());
}

void TaJuceBusyIcon::setBusy(bool busy)
{
    const juce::ScopedLock sl(m_csLock);
    const int state = m_nState.load();
    // A hidden icon skips the transitions and jumps straight to the loop or to rest from frame 0,
    // so it shows the right state when it next appears.
    if (! isVisible())
    {
        m_nState = busy ? eLoop : eIdle;
        m_nFrame = 0;
        return;
    }
    if (busy)
    {
        if (state == eIdle)
        {
            m_nState = eIntro;
            m_nFrame = 0;
        }
        else if (state == eOutro)
        {
            // Reversing an outro in mid-play keeps the current frame, so the intro resumes from
            // where the outro had reached.
            m_nState = eIntro;
        }
    }
    else
    {
        if (state == eIntro)
        {
            m_nState = eOutro;
        }
        else if (state == eLoop)
        {
            m_nState = eOutro;
            // Stopping from the loop plays row 0 backwards from its last frame (29).
            m_nFrame = 29;
        }
    }
}

bool TaJuceBusyIcon::internalDraw(void* context)
{
    // Frames never wait: a step is skipped while setBusy holds the lock.
    const juce::ScopedTryLock sl(m_csLock);
    // Draws nothing while a strip is on its way or none has arrived, so frames of a stale size are
    // never shown.
    if (! sl.isLocked() || m_generator.isRendering() || ! m_imgStrip.isValid())
        return false;
    // The strip has two rows, so half its height is the frame size.
    const int size = m_imgStrip.getHeight() / 2;
    const auto bounds = getLocalBounds();
    const juce::Rectangle<int> destination(bounds.getX() + bounds.getWidth() / 2 - size / 2,
                                           bounds.getY() + bounds.getHeight() / 2 - size / 2, size, size);
    const int state = m_nState.load();
    const int frame = m_nFrame.load();
    // The loop state reads row 1. Intro, outro and idle read row 0, where idle holds frame 0. For
    // size 40, loop frame 5 reads (200, 40, 40, 40).
    const juce::Rectangle<int> source(frame * size, state == eLoop ? size : 0, size, size);
    drawImage(context, destination, source);

    switch (state)
    {
        case eIntro:
            if (frame >= 29)
            {
                m_nState = eLoop;
                m_nFrame = 0;
            }
            else
            {
                m_nFrame = frame + 1;
            }
            break;
        case eLoop:
            // Row 1 holds 60 frames, so the loop wraps from 59 back to 0.
            m_nFrame = frame >= 59 ? 0 : frame + 1;
            break;
        case eOutro:
            // The outro counts down and, on reaching frame 1 or below, settles at rest on frame 0.
            if (frame <= 1)
            {
                m_nState = eIdle;
                m_nFrame = 0;
            }
            else
            {
                m_nFrame = frame - 1;
            }
            break;
        default:
            break;
    }
    return true;
}

void TaJuceBusyIcon::timerCallback()
{
    postRepaintMessage();
}

void TaJuceBusyIcon::postRepaintMessage()
{
    m_repainter.triggerAsyncUpdate();
}

void TaJuceBusyIcon::paint(juce::Graphics& g)
{
    internalDraw(&g);
}

void TaJuceBusyIcon::imageCreated(TaJuceBusyIconNamespace::ImageGeneratorThread*, const juce::Image& strip)
{
    {
        // The strip arrives on the generator thread. The lock keeps internalDraw from reading
        // m_imgStrip while it is being replaced.
        const juce::ScopedLock sl(m_csLock);
        m_imgStrip = strip;
    }
    postRepaintMessage();
}

void TaJuceBusyIcon::drawImage(void* context, const juce::Rectangle<int>& destination, const juce::Rectangle<int>& source)
{
    // A null context draws nothing here; only the software path passes a Graphics.
    if (auto* g = static_cast<juce::Graphics*>(context))
        g->drawImage(m_imgStrip, destination.getX(), destination.getY(), destination.getWidth(), destination.getHeight(),
                     source.getX(), source.getY(), source.getWidth(), source.getHeight());
}

void TaJuceBusyIcon::mouseDown(const juce::MouseEvent& e)
{
    m_clickListeners.call([this, &e](Listener& l) { l.clicked(this, e); });
}

//==============================================================================
TaJuceOglBusyIcon::TaJuceOglBusyIcon() : TaOglChildComponent("")
{
    // The render thread draws this variant every frame, so the repaint timer the base constructor
    // started is not needed.
    stopTimer();
}

TaJuceOglBusyIcon::~TaJuceOglBusyIcon()
{
    // The strip arrives on the generator thread: end it before the texture goes.
    m_generator.stop();
}

void TaJuceOglBusyIcon::imageCreated(TaJuceBusyIconNamespace::ImageGeneratorThread*, const juce::Image& strip)
{
    const juce::ScopedLock sl(m_csLock);
    m_imgStrip = strip;
    // The texture takes the new image here and is bound from the render thread in drawImage.
    m_texStrip.setImage(strip);
    m_bStripShown = false;
}

void TaJuceOglBusyIcon::drawImage(void* context, const juce::Rectangle<int>& destination, const juce::Rectangle<int>& source)
{
    // The software path passes a Graphics context; only the render thread's null context draws the
    // texture.
    if (context != nullptr)
        return;
    m_texStrip.glBindTexture(m_pOglComponent);
    glColour(juce::Colours::white);
    m_texStrip.glQuadSubTexture(destination, source);
    glSetFlag(GL_TEXTURE_2D, false);
}

// Render thread.
void TaJuceOglBusyIcon::render(int)
{
    // Shown only once a step of it was really drawn: a try-lock that failed
    // leaves a new strip still to show.
    if (internalDraw(nullptr))
        m_bStripShown = true;
}

bool TaJuceOglBusyIcon::isPictureAnimating() const
{
    // Keeps the canvas drawing while the icon moves, while a strip is being made, and until one
    // frame has shown the newest strip.
    return m_nState.load() != eIdle || m_generator.isRendering() || ! m_bStripShown.load();
}

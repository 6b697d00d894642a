#pragma once

#include "framework/gui/TaOglComponentUser.h"

#include <atomic>
#include <memory>
#include <vector>

class TaJuceOglFont;

// The OpenGL canvas that covers the editor and draws the whole window every
// frame on JUCE's render thread: its background, then every TaOglChildComponent
// child (each in its own coordinates, children of children recursively), then
// the editor's post-render pass. JUCE's software painting is off for the
// context. The canvas also owns the bitmap fonts, the texture registry, the
// OpenGL state cache, and the render lock that keeps GUI updates on the message
// thread and frames on the render thread apart.
class TaOglComponent : public juce::Component,
                       public TaOglComponentUser,
                       public juce::OpenGLRenderer
{
public:
    // One record of OpenGL state; the canvas keeps what OpenGL has, what the
    // next drawing call wants, and a copy saved by text drawing.
    struct OglState
    {
        juce::Colour colour;
        bool blend = false;
        bool texture2D = false;
        bool scissor = false;
        GLenum blendSource = 0;
        GLenum blendDest = 0;
        float lineWidth = 0.0f;
        float pointSize = 0.0f;
    };

    TaOglComponent();
    ~TaOglComponent() override;

    // Also re-creates the nine fonts for the editor.
    void setEditor(TaJuceEditorBase* editor) override;

    virtual bool renderAndSwapBuffers() { return false; }
    // Detaches the context under the render lock: afterwards no frame runs.
    virtual void stopRenderThread();
    virtual void startRenderThread() {}
    virtual bool makeCurrentContextActive() { return true; }
    // Render thread: viewport and a pixel projection, origin top left, y down.
    virtual void setProjectionMatrix();

    // Render thread: a new context; the next frame sets it up.
    void newOpenGLContextCreated() override;
    // Render thread, render lock held: OpenGL defaults for a new context (or
    // after a resize).
    void initialiseContextState();
    // Render thread: one frame.
    void renderOpenGL() override;
    // Render thread: the canvas's own drawing, the background texture.
    virtual void render(int elapsedMs);
    // Render thread: releases every texture name of this context.
    void openGLContextClosing() override;

    // Render thread: issues only the OpenGL calls whose value differs from
    // what OpenGL has, then takes the requested state as applied.
    void oglStateApply();
    // Render thread: every state call is issued once (transparent black, all
    // off, factors and widths zero), then the drawing defaults are requested.
    void oglStateReset();
    // The next apply issues every call, whatever it compares to.
    void oglStateInvalidate();
    // White, blending on with GL_SRC_ALPHA / GL_ONE_MINUS_SRC_ALPHA, line width 1.
    void oglStateRequestDefaults();

    void registerTexture(TaOglComponentTexture* texture);

    // Whether the canvas's context is current on the calling thread.
    bool isContextActive() const;

    // Tests hand in a recorder; null restores OpenGL's own calls.
    void setOglFunctions(TaOglFunctions* functions);
    TaOglFunctions& getOglFunctions() const { return *m_pOglFunctions; }

    juce::OpenGLContext& getOpenGLContext() { return m_openGLContext; }

    // While anything changes or moves, the pacer looks at the window at the
    // display's refresh rate, or at this one where it cannot be read: swap
    // intervals do nothing without vsync (software OpenGL, most virtual
    // displays), and rendering flat out would cost whole cores for frames
    // nobody sees. At rest it sleeps, and the editor's GUI tick looks instead.
    static constexpr double kfDefaultFrameRateHz = 60.0;
    double getFrameRateHz() const { return m_fFrameRateHz; }

    // Any thread: the picture is out of date; a frame follows within one
    // display refresh if the window is on screen, or as soon as it is again.
    // On the message thread it also wakes the pacer; elsewhere the editor's
    // next GUI tick sees it.
    void requestFrame();

    // Message thread: the one place that decides whether a frame is drawn.
    // None while the window is not on screen; two when it comes back and
    // when a frame was requested, frames while the editor says something
    // moves, and one more after it stopped so that the end of a fade is
    // drawn. The pacer calls it at the display's rate while frames are drawn
    // and goes to sleep at the first look that draws none.
    void paceFrame();
    bool isFramePacerRunning() const { return m_framePacer.isTimerRunning(); }
    // Whether the pacer's last look found the window on screen.
    bool wasOnScreenAtLastLook() const { return m_bWasOnScreen.load(); }

    // At rest on screen nothing is drawn, and the window system is asked only
    // this often whether the window still shows, so that a host hiding it is
    // noticed.
    static constexpr double kfRestingLookIntervalMs = 500.0;

    TaOglComponentTexture* m_pBackgroundTexture = nullptr; // not owned
    juce::Time m_timeLastFrame;
    juce::CriticalSection m_csTextureLock;
    std::vector<TaOglComponentTexture*> m_textures;
    std::unique_ptr<TaJuceOglFont> m_pFont10, m_pFont11, m_pFont12, m_pFont14, m_pFont18,
                                   m_pFont20, m_pFont22, m_pFont24, m_pFont28;
    std::atomic<bool> m_bNeedsInit { false };
    juce::CriticalSection m_csRenderLock;
    std::atomic<bool> m_bReady { false };
    OglState m_oglStateApplied, m_oglStateRequested, m_oglStateSaved;

private:
    friend class TaOglComponentTexture;

    // m_csTextureLock held. With queueName, a live name is kept for deletion
    // on the render thread.
    void unregisterTextureLocked(TaOglComponentTexture* texture, bool queueName);
    // Render thread, context active: deletes the names of destroyed textures.
    void deletePendingTextures();
    void createFonts();

    // Message thread: looks at the window once per display refresh.
    class FramePacer : public juce::Timer
    {
    public:
        explicit FramePacer(TaOglComponent& canvas) : m_canvas(canvas) {}
        void timerCallback() override { m_canvas.paceFrame(); }

    private:
        TaOglComponent& m_canvas;
    };

    void startFramePacer();
    // Message thread: JUCE asked for a frame while the window was last seen
    // hidden, as it does when the window system exposes the window again.
    void lookAgainAfterExposure();

    // Hands a frame asked for by JUCE while hidden over to the message thread.
    class ExposureWaker : public juce::AsyncUpdater
    {
    public:
        explicit ExposureWaker(TaOglComponent& canvas) : m_canvas(canvas) {}
        void handleAsyncUpdate() override { m_canvas.lookAgainAfterExposure(); }

    private:
        TaOglComponent& m_canvas;
    };

    juce::OpenGLContext m_openGLContext;
    FramePacer m_framePacer { *this };
    ExposureWaker m_exposureWaker { *this };
    double m_fLastLookMs = 0.0; // message thread
    std::atomic<bool> m_bFrameRequested { true };
    std::atomic<bool> m_bFrameDue { false }; // the pacer has asked the context for the next frame
    std::atomic<bool> m_bPacing { true }; // cleared for good when rendering stops
    // The pacer's last look found the window on screen (written by the
    // message thread, read by frames).
    std::atomic<bool> m_bWasOnScreen { false };
    bool m_bHasBeenOnScreen = false; // message thread
    static constexpr int kFramesPerChange = 2;
    int m_nFramesOwed = 0; // message thread
    bool m_bWasAnimating = false; // message thread
    double m_fFrameRateHz = kfDefaultFrameRateHz;
    TaOglFunctions* m_pOglFunctions;
    bool m_bAppliedStateKnown = false;
    std::vector<GLuint> m_arrPendingTextureDeletes; // guarded by m_csTextureLock

    JUCE_DECLARE_NON_COPYABLE(TaOglComponent)
};

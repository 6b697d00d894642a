#include "framework/gui/TaOglComponent.h"

#include "framework/gui/TaJuceEditorBase.h"
#include "framework/gui/TaJuceOglFont.h"
#include "framework/gui/TaJuceOglFontData.h"
#include "framework/gui/TaOglChildComponent.h"
#include "framework/gui/TaOglComponentTexture.h"
#include "framework/gui/TaOglFunctions.h"
#include "framework/platform/TaJuceDisplayRefreshRate.h"
#include "framework/platform/TaJuceWindowVisibility.h"
#include "framework/processor/TaJuceProcessorBase.h"

#include <algorithm>

using namespace juce::gl;

TaOglComponent::TaOglComponent()
    : m_timeLastFrame(juce::Time::getCurrentTime()),
      m_pOglFunctions(&TaOglFunctions::getDefault())
{
    m_openGLContext.setRenderer(this);
    // Fixed-function drawing needs a compatibility context, not a core profile.
    m_openGLContext.setOpenGLVersionRequired(juce::OpenGLContext::defaultGLVersion);
    m_openGLContext.setComponentPaintingEnabled(false);
    m_openGLContext.attachTo(*this);
    // Frames come from the pacer, not flat out from the render thread.
    m_openGLContext.setContinuousRepainting(false);
    if (const double hz = TaJuceGetDisplayRefreshRateHz(); hz > 0.0)
        m_fFrameRateHz = hz;
    startFramePacer();
}

void TaOglComponent::startFramePacer()
{
    m_framePacer.startTimer(juce::jmax(1, juce::roundToInt(1000.0 / m_fFrameRateHz)));
}

void TaOglComponent::requestFrame()
{
    m_bFrameRequested = true;
    // The timer's state belongs to the message thread: ask there only.
    if (juce::MessageManager::existsAndIsCurrentThread() && m_bPacing.load() && ! m_framePacer.isTimerRunning())
        startFramePacer();
}

void TaOglComponent::paceFrame()
{
    if (! m_bPacing.load())
        return;
    const auto editorAnimates = [this] { return m_pEditor != nullptr && m_pEditor->isWindowAnimating(); };
    const double now = juce::Time::getMillisecondCounterHiRes();
    const bool resting = m_bWasOnScreen.load() && ! m_bWasAnimating && m_nFramesOwed == 0 && ! m_bFrameRequested.load();
    if (resting && now - m_fLastLookMs < kfRestingLookIntervalMs && ! editorAnimates())
    {
        m_framePacer.stopTimer();
        return;
    }
    m_fLastLookMs = now;
    if (! TaJuceIsComponentOnScreen(*this))
    {
        m_bWasOnScreen = false;
        m_nFramesOwed = 0;
        m_bWasAnimating = false;
        m_framePacer.stopTimer();
        return;
    }
    // What was drawn while hidden may be gone: draw the whole window at once,
    // as it is now.
    if (! m_bWasOnScreen && m_bHasBeenOnScreen)
        TaOglChildComponent::finishFadesBelow(*this);
    // A change is drawn twice: what a frame itself starts from the new state
    // (a fade, an image made at the first draw) shows in the next.
    if (! m_bWasOnScreen || m_bFrameRequested.exchange(false))
        m_nFramesOwed = kFramesPerChange;
    m_bWasOnScreen = m_bHasBeenOnScreen = true;
    bool draw = false;
    if (m_nFramesOwed > 0)
    {
        --m_nFramesOwed;
        draw = true;
    }
    const bool animating = editorAnimates();
    if (animating || m_bWasAnimating)
        draw = true;
    m_bWasAnimating = animating;
    if (draw)
    {
        m_bFrameDue = true;
        m_openGLContext.triggerRepaint();
        if (m_bPacing.load() && ! m_framePacer.isTimerRunning())
            startFramePacer();
    }
    else
    {
        m_framePacer.stopTimer();
    }
}

void TaOglComponent::lookAgainAfterExposure()
{
    if (! m_bPacing.load() || m_bWasOnScreen.load() || ! TaJuceIsComponentOnScreen(*this))
        return;
    // Shown again: the editor's tick brings the window up to date and draws
    // it, rather than the next slow look while hidden.
    if (m_pEditor != nullptr)
        m_pEditor->timerCallback();
    else
        paceFrame();
}

TaOglComponent::~TaOglComponent()
{
    m_bPacing = false;
    m_framePacer.stopTimer();
    m_exposureWaker.cancelPendingUpdate();
    {
        const juce::ScopedLock sl(m_csRenderLock);
        m_openGLContext.detach();
    }
    // Whatever is still registered outlives this canvas; make sure no texture
    // reaches back into it.
    {
        const juce::ScopedLock sl(m_csTextureLock);
        for (auto* texture : m_textures)
            texture->m_pRegisteredWith = nullptr;
        m_textures.clear();
    }
    m_pFont10.reset(); m_pFont11.reset(); m_pFont12.reset(); m_pFont14.reset(); m_pFont18.reset();
    m_pFont20.reset(); m_pFont22.reset(); m_pFont24.reset(); m_pFont28.reset();
}

void TaOglComponent::setEditor(TaJuceEditorBase* editor)
{
    if (editor != m_pEditor)
    {
        while (m_bInRender.load())
            juce::Thread::sleep(1);
        if (editor == nullptr)
        {
            m_pEditor = nullptr;
            m_pOglComponent = nullptr;
        }
        else
        {
            m_pEditor = editor;
            m_pOglComponent = this;
        }
    }
    // A frame may be drawing with the old fonts.
    const juce::ScopedLock sl(m_csRenderLock);
    createFonts();
}

void TaOglComponent::createFonts()
{
    struct FontSlot
    {
        std::unique_ptr<TaJuceOglFont>& font;
        const TaJuceOglFontData& data;
        const char* resource;
    };
    const FontSlot slots[] = {
        { m_pFont10, FONT_FontText10_Data, "FONT_FontText10_png" },
        { m_pFont11, FONT_FontText11_Data, "FONT_FontText11_png" },
        { m_pFont12, FONT_FontText12_Data, "FONT_FontText12_png" },
        { m_pFont14, FONT_FontText14_Data, "FONT_FontText14_png" },
        { m_pFont18, FONT_FontText18_Data, "FONT_FontText18_png" },
        { m_pFont20, FONT_FontText20_Data, "FONT_FontText20_png" },
        { m_pFont22, FONT_FontText22_Data, "FONT_FontText22_png" },
        { m_pFont24, FONT_FontText24_Data, "FONT_FontText24_png" },
        { m_pFont28, FONT_FontText28_Data, "FONT_FontText28_png" },
    };
    for (const auto& slot : slots)
    {
        slot.font.reset();
        slot.font = std::make_unique<TaJuceOglFont>();
        slot.font->setEditor(m_pEditor);
        slot.font->m_pFontData = &slot.data;
        slot.font->setAtlasFromResource(slot.resource);
    }
}

void TaOglComponent::stopRenderThread()
{
    m_bPacing = false;
    m_framePacer.stopTimer();
    m_exposureWaker.cancelPendingUpdate();
    const juce::ScopedLock sl(m_csRenderLock);
    m_openGLContext.detach();
}

bool TaOglComponent::isContextActive() const
{
    return m_openGLContext.isActive();
}

void TaOglComponent::setOglFunctions(TaOglFunctions* functions)
{
    m_pOglFunctions = functions != nullptr ? functions : &TaOglFunctions::getDefault();
    m_bAppliedStateKnown = false;
}

// Render thread.
void TaOglComponent::setProjectionMatrix()
{
    const int w = getWidth(), h = getHeight();
    // The viewport is in physical pixels, the projection in the editor's.
    const double scale = m_openGLContext.getRenderingScale();
    glViewport(0, 0, juce::roundToInt(scale * w), juce::roundToInt(scale * h));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (w > 0 && h > 0)
    {
        const GLfloat m[16] = { 2.0f / (float) w, 0.0f, 0.0f, 0.0f,
                                0.0f, -2.0f / (float) h, 0.0f, 0.0f,
                                0.0f, 0.0f, 1.0f, 0.0f,
                                -1.0f, 1.0f, 0.0f, 1.0f };
        glLoadMatrixf(m);
        glTranslatef((float) -getX(), (float) -getY(), 0.0f);
    }
    glMatrixMode(GL_MODELVIEW);
}

// Render thread, when JUCE has made the context: the next frame sets it up,
// under the render lock, since the canvas's bounds it reads belong to the
// message thread.
void TaOglComponent::newOpenGLContextCreated()
{
    m_bNeedsInit = true;
}

// Render thread, render lock held.
void TaOglComponent::initialiseContextState()
{
    setProjectionMatrix();
    glLoadIdentity();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    m_oglStateRequested.blendSource = GL_SRC_ALPHA;
    m_oglStateRequested.blendDest = GL_ONE_MINUS_SRC_ALPHA;
    // Text takes its colour from the current colour.
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    m_bAppliedStateKnown = false;

    const juce::ScopedLock sl(m_csTextureLock);
    for (auto* texture : m_textures)
        texture->m_bNeedsUpload = true;
}

// Render thread.
void TaOglComponent::renderOpenGL()
{
    // JUCE asks for frames of its own whenever a component repaints, also
    // while the window is hidden, and when the window system exposes the
    // window (shown again). The context swaps buffers after every one of
    // them, so on screen such a frame is drawn whole (an undrawn back buffer
    // may show an older picture on drivers that flip); while last seen hidden
    // it has the message thread look at the window at once.
    const bool due = m_bFrameDue.exchange(false);
    if (! due && ! m_bWasOnScreen.load())
    {
        m_bFrameRequested = true;
        if (m_bPacing.load())
            m_exposureWaker.triggerAsyncUpdate();
        return;
    }
    if (! m_bReady.load() || m_pEditor == nullptr)
    {
        requestFrame();
        return;
    }
    if (! due)
        requestFrame();

    // A GUI update or a tear-down holds the lock: skip the frame, never wait,
    // and let the pacer's next look draw it.
    const juce::ScopedTryLock tryLock(m_csRenderLock);
    if (! tryLock.isLocked())
    {
        requestFrame();
        return;
    }

    auto* editor = m_pEditor;
    // Times the frame in the processor's profiler, on every way out.
    struct FrameTiming
    {
        explicit FrameTiming(TaJuceProcessorBase* p) : processor(p)
        {
            if (processor != nullptr)
                processor->getProfiler().beginItem(TaJuceProfiler::itemEditorRender);
        }
        ~FrameTiming()
        {
            if (processor != nullptr)
                processor->getProfiler().endItem(TaJuceProfiler::itemEditorRender);
        }
        TaJuceProcessorBase* processor;
    } timing(editor->m_pProcessor);

    const auto now = juce::Time::getCurrentTime();

    // The timer belongs to the message thread: the editor starts it there.
    editor->requestGuiUpdateTimer();

    if (m_bNeedsInit.exchange(false))
        initialiseContextState();

    {
        const juce::ScopedLock sl(m_csTextureLock);
        deletePendingTextures();
    }

    oglStateInvalidate();
    oglStateReset();
    oglStateApply();
    // What a frame does not draw must not show the previous frame's pixels.
    glClear(GL_COLOR_BUFFER_BIT);
    m_pOglFunctions->loadIdentity();

    editor->preRenderCallback();

    const int elapsedMs = (int) (now - m_timeLastFrame).inMilliseconds();
    render(elapsedMs);

    for (auto* child : getChildren())
        if (auto* drawn = dynamic_cast<TaOglChildComponent*>(child))
            drawn->renderOuter(elapsedMs);

    m_oglStateRequested = OglState();
    oglStateApply();
    oglStateRequestDefaults();
    m_pOglFunctions->loadIdentity();
    editor->postRenderCallbackOuter();

    m_timeLastFrame = now;
}

// Render thread.
void TaOglComponent::render(int)
{
    if (m_pBackgroundTexture == nullptr)
        return;
    m_pBackgroundTexture->glBindTexture(this);
    m_pBackgroundTexture->glQuad(getLocalBounds());
}

// Message thread, while the context is being detached (no frame runs then).
void TaOglComponent::openGLContextClosing()
{
    for (auto* child : getChildren())
        if (auto* drawn = dynamic_cast<TaOglChildComponent*>(child))
            drawn->contextClosingOuter();

    const juce::ScopedLock sl(m_csTextureLock);
    for (auto* texture : m_textures)
    {
        if (texture->m_nTextureId != 0)
        {
            glDeleteTextures(1, &texture->m_nTextureId);
            texture->m_nTextureId = 0;
        }
        else
        {
            juce::Logger::outputDebugString("ERROR: deleteTexture failed");
        }
        texture->m_pRegisteredWith = nullptr;
    }
    m_textures.clear();
    deletePendingTextures();
    m_bAppliedStateKnown = false;
}

// Render thread.
void TaOglComponent::oglStateApply()
{
    auto& requested = m_oglStateRequested;
    auto& applied = m_oglStateApplied;
    auto& f = *m_pOglFunctions;
    const bool all = ! m_bAppliedStateKnown;

    // With premultiplied blending (source factor GL_ONE) the colour that
    // multiplies the texels must be premultiplied too.
    const auto effectiveColour = [](const OglState& s) {
        if (! (s.blend && s.blendSource == GL_ONE))
            return s.colour;
        const int a = s.colour.getAlpha();
        const auto pre = [a](juce::uint8 c) { return (juce::uint8) ((c * a + 127) / 255); };
        return juce::Colour(pre(s.colour.getRed()), pre(s.colour.getGreen()), pre(s.colour.getBlue()), (juce::uint8) a);
    };
    const auto colour = effectiveColour(requested);
    if (all || colour != effectiveColour(applied))
        f.color4ub(colour.getRed(), colour.getGreen(), colour.getBlue(), colour.getAlpha());

    const auto flag = [&](bool want, bool have, GLenum capability) {
        if (all || want != have)
        {
            if (want)
                f.enable(capability);
            else
                f.disable(capability);
        }
    };
    flag(requested.blend, applied.blend, GL_BLEND);
    flag(requested.texture2D, applied.texture2D, GL_TEXTURE_2D);
    flag(requested.scissor, applied.scissor, GL_SCISSOR_TEST);

    if (all || requested.blendSource != applied.blendSource || requested.blendDest != applied.blendDest)
        f.blendFunc(requested.blendSource, requested.blendDest);

    if (all || requested.lineWidth != applied.lineWidth)
    {
        if (requested.lineWidth <= 0.0f)
            requested.lineWidth = 1.0f;
        f.lineWidth(requested.lineWidth);
    }
    if (all || requested.pointSize != applied.pointSize)
    {
        if (requested.pointSize <= 0.0f)
            requested.pointSize = 1.0f;
        f.pointSize(requested.pointSize);
    }

    applied = requested;
    m_bAppliedStateKnown = true;
}

// Render thread.
void TaOglComponent::oglStateReset()
{
    m_oglStateRequested = OglState();
    oglStateApply();
    oglStateRequestDefaults();
}

// Render thread.
void TaOglComponent::oglStateInvalidate()
{
    m_bAppliedStateKnown = false;
}

// Render thread.
void TaOglComponent::oglStateRequestDefaults()
{
    m_oglStateRequested.colour = juce::Colours::white;
    m_oglStateRequested.blend = true;
    m_oglStateRequested.texture2D = false;
    m_oglStateRequested.scissor = false;
    m_oglStateRequested.blendSource = GL_SRC_ALPHA;
    m_oglStateRequested.blendDest = GL_ONE_MINUS_SRC_ALPHA;
    m_oglStateRequested.lineWidth = 1.0f;
}

// Render thread.
void TaOglComponent::registerTexture(TaOglComponentTexture* texture)
{
    if (texture == nullptr)
        return;
    const juce::ScopedLock sl(m_csTextureLock);
    if (std::find(m_textures.begin(), m_textures.end(), texture) == m_textures.end())
        m_textures.push_back(texture);
    texture->m_pRegisteredWith = this;
}

void TaOglComponent::unregisterTextureLocked(TaOglComponentTexture* texture, bool queueName)
{
    m_textures.erase(std::remove(m_textures.begin(), m_textures.end(), texture), m_textures.end());
    texture->m_pRegisteredWith = nullptr;
    if (queueName && texture->m_nTextureId != 0)
    {
        m_arrPendingTextureDeletes.push_back(texture->m_nTextureId);
        texture->m_nTextureId = 0;
    }
}

// Render thread, m_csTextureLock held.
void TaOglComponent::deletePendingTextures()
{
    if (m_arrPendingTextureDeletes.empty())
        return;
    glDeleteTextures((GLsizei) m_arrPendingTextureDeletes.size(), m_arrPendingTextureDeletes.data());
    m_arrPendingTextureDeletes.clear();
}

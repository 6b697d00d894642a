/*
 * Implements OpenGL buttons whose look follows a float value, with a JUCE paint fallback that
 * fills the button colour. TaJuceButton maps the value to an on or off image state, holds
 * per-state colours, captions and overlays, and draws them on the render thread under m_csRender,
 * with flashing, caption pulsing and a hover glow. TaJuceScalableButton builds per-state
 * nine-patch quad meshes, optionally with colour gradients, on the message thread. It hands them
 * to the render thread through atomic pointers that the render thread empties while it draws.
 * TaJuceRoundedButton draws a shared cached rounded body image through colour faders that blend
 * between off, on and hover colours.
 */
#include "framework/controls/TaJuceButton.h"

#include "framework/gui/TaOglComponent.h"
#include "framework/gui/TaOglFunctions.h"
#include "framework/platform/TaJucePlatform.h"

#include <cmath>

using namespace juce::gl;

namespace
{
int thousandths(float value)
{
    // Rounds to the nearest thousandth and caps the result at 1000, so 0.25 gives 250 and 0.0004
    // gives 0.
    return juce::jmin((int) (value * 1000.0f + 0.5f), 1000);
}

// The states a setter touches: one, or all four for eImageAll.
template <typename Fn>
void forStates(int state, Fn fn)
{
    // Any other out-of-range state is ignored.
    if (state == TaJuceControlWithHelpers::eImageAll)
        for (int s = 0; s < 4; ++s)
            fn(s);
    else if (state >= 0 && state < 4)
        fn(state);
}

// One quad for each cell between neighbouring grid lines, corners clockwise
// from the top left, each from vertexAt(column line, row line).
template <typename VertexAt>
void addGridQuads(TaJuceScalableButton::ImageInfo& mesh, size_t columnLines, size_t rowLines, VertexAt vertexAt)
{
    // With n lines on an axis there are n - 1 cells, so a 4 by 4 grid of lines gives 9 quads.
    for (size_t row = 0; row + 1 < rowLines; ++row)
        for (size_t col = 0; col + 1 < columnLines; ++col)
        {
            TaJuceScalableButton::ImageInfo::Quad q;
            q.vertices[0] = vertexAt(col, row);
            q.vertices[1] = vertexAt(col + 1, row);
            q.vertices[2] = vertexAt(col + 1, row + 1);
            q.vertices[3] = vertexAt(col, row + 1);
            mesh.quads.add(q);
        }
}
}

TaJuceButton::TaJuceButton(const juce::String& name)
    : TaJuceControlWithHelpers(name)
{
    m_colButton[0] = m_colButton[1] = juce::Colours::white;
    m_colButton[2] = m_colButton[3] = juce::Colours::transparentBlack;
    m_colText[0] = m_colText[1] = juce::Colours::white;
    m_colText[2] = m_colText[3] = juce::Colours::transparentBlack;
    for (auto& c : m_colOverlay)
        c = juce::Colours::transparentBlack;
}

TaJuceButton::~TaJuceButton() = default;

TaJuceButton::EImage TaJuceButton::getCurrentImageNum() const
{
    const float value = m_fValue.load();
    // An on-value of -1 means any non-zero value is on. Otherwise the button is on only when the
    // value matches to the thousandth, as 0.25 for an on-value of 250.
    if (m_nValueWhenOn == -1)
        return value != 0.0f ? eImageOn : eImageOff;
    return thousandths(value) == m_nValueWhenOn ? eImageOn : eImageOff;
}

void TaJuceButton::setButtonColour(const juce::Colour& colour, EImage state)
{
    {
        const juce::ScopedLock sl(m_csRender);
        forStates(state, [&](int s) { m_colButton[s] = colour; });
    }
    updateDisplay();
}

juce::Colour TaJuceButton::getButtonColour(EImage state) const
{
    return m_colButton[juce::jlimit(0, 3, (int) state)];
}

void TaJuceButton::setText(const juce::String& text, EImage state)
{
    setTextWithImage(text, state);
    m_bTextOnly = true;
    setPaintingIsUnclipped(true);
}

void TaJuceButton::setTextWithImage(const juce::String& text, EImage state)
{
    // The caption is read by the render pass under the text lock.
    while (m_pOglComponent != nullptr && m_bInRender.load())
        juce::Thread::sleep(1);
    {
        const juce::ScopedLock sl(m_csText);
        // Text-only unless image 0 exists; setText then forces text-only regardless of images.
        m_bTextOnly = ! m_images[0].isValid();
        forStates(state, [&](int s) {
            // Assigned only when different, so an unchanged caption keeps its string.
            if (m_strText[s] != text)
                m_strText[s] = text;
        });
    }
    updateDisplay();
}

juce::String TaJuceButton::getText(EImage state) const
{
    const juce::ScopedLock sl(m_csText);
    return m_strText[juce::jlimit(0, 3, (int) state)];
}

void TaJuceButton::setTextColour(const juce::Colour& colour, EImage state)
{
    {
        const juce::ScopedLock sl(m_csRender);
        forStates(state, [&](int s) { m_colText[s] = colour; });
    }
    updateDisplay();
}

void TaJuceButton::setStandardOnOffColours()
{
    const juce::ScopedLock sl(m_csRender);
    m_colButton[0] = m_colButton[1] = juce::Colours::white;
    m_colText[0] = m_colText[1] = juce::Colours::white;
}

void TaJuceButton::invertAllImages()
{
    const juce::ScopedLock sl(m_csRender);
    // Swapping off with on, and the two glow images likewise, makes the button show the opposite
    // picture for the same value. The flag records which way round they are.
    std::swap(m_images[0], m_images[1]);
    updateDisplay();
    std::swap(m_images[2], m_images[3]);
    updateDisplay();
    m_bImagesInverted = ! m_bImagesInverted;
}

void TaJuceButton::valueChanged()
{
    updateDisplay();
}

void TaJuceButton::readOnlyChanged()
{
    updateDisplay();
}

void TaJuceButton::updateDisplay()
{
    const auto n = getCurrentImageNum();
    setCurrentImage(n);
    setCurrentGlowImage(n);
}

float TaJuceButton::getValueAfterClick() const
{
    const int n = thousandths(m_fValue.load());
    if (m_nValueWhenOn == -1)
    {
        // With one cycle step the button toggles between 0 and 1. Otherwise it steps one
        // thousandth through the cycle and wraps: with first 0 and last 3, the values run 0,
        // 0.001, 0.002, 0.003, 0.
        if (m_nCycleFirst == m_nCycleLast)
            return m_fValue.load() == 0.0f ? 1.0f : 0.0f;
        const int next = n < m_nCycleLast ? n + 1 : m_nCycleFirst;
        return (float) juce::jmin(next, 1000) / 1000.0f;
    }
    if (m_bToggleBack && n == m_nValueWhenOn)
        return m_nValueWhenOn == 0 ? 0.001f : 0.0f;
    return (float) juce::jmin(m_nValueWhenOn, 1000) / 1000.0f;
}

void TaJuceButton::mouseDown(const juce::MouseEvent& e)
{
    TaJuceControl::mouseDown(e);
    if (queryMouseDownHandledByHost(e) || m_bReadOnly.load())
        return;
    // Listeners called by editStarted may delete this button; the checker stops the method before
    // it touches a deleted object.
    juce::Component::BailOutChecker checker(this);
    editStarted();
    if (checker.shouldBailOut())
        return;
    // The reset modifier gives the default instead of the click's value.
    if (getDefaultModifierHeld(e))
        setValue(m_fDefaultValue, true);
    else
        setValue(getValueAfterClick(), true);
}

void TaJuceButton::mouseUp(const juce::MouseEvent& e)
{
    TaJuceControl::mouseUp(e);
    if (queryMouseUpHandledByHost(e))
        return;
    juce::Component::BailOutChecker checker(this);
    if (! m_bReadOnly.load())
        editEnded();
    if (checker.shouldBailOut())
        return;
    if (m_strUrl.isNotEmpty() && e.mouseWasClicked())
        openUrl(m_strUrl);
}

void TaJuceButton::openUrl(const juce::String& url)
{
    // JUCE's browser launch goes through a shell and never reaps its child.
    if (! TaJucePlatform::openWithDefaultApplication(url))
        juce::Logger::writeToLog("Button: could not start the browser for " + url.quoted());
}

void TaJuceButton::editEnded()
{
    // A momentary button returns to 0 when released.
    if (m_bMomentary)
        setValue(0.0f, true);
    if (! m_bReadOnly.load())
    {
        m_bEditing = false;
        sendListenersEditEnded();
    }
}

// Render thread.
void TaJuceButton::renderButton()
{
    const int state = getCurrentImageNum();
    // Each state may read its own part of the main texture through its offset.
    m_texMain.glQuad({ m_ptImageOffset[state].x, m_ptImageOffset[state].y, getWidth(), getHeight() });
}

// Render thread.
void TaJuceButton::renderOverlay()
{
    const int state = getCurrentImageNum();
    auto& texture = m_texOverlay[state];
    texture.glBindTexture(m_pOglComponent);
    const int w = texture.getBoundImageWidth(), h = texture.getBoundImageHeight();
    if (w < 1 || h < 1)
        return;
    const int flags = m_nOverlayPlacement[state];
    int x = 0, y = 0;
    // Bits 0 to 1 pick the horizontal place: 0 centres, 2 aligns right, and anything else aligns
    // left. For a 100-wide button and a 20-wide overlay, centring gives x = 40.
    switch (flags & 3)
    {
        case 0: x = (getWidth() - w) / 2; break;
        case 2: x = getWidth() - w; break;
        default: x = 0; break;
    }
    // Bits 2 to 3 pick the vertical place the same way: 0 centres, 8 aligns to the bottom, and
    // anything else to the top.
    switch (flags & 12)
    {
        case 0: y = (getHeight() - h) / 2; break;
        case 8: y = getHeight() - h; break;
        default: y = 0; break;
    }
    x += m_ptOverlayOffset[state].x;
    y += m_ptOverlayOffset[state].y;
    glColour(m_colOverlay[state].withAlpha(getAlphaValueForDisablement()));
    texture.glQuad({ x, y, w, h });
}

// Render thread.
void TaJuceButton::renderCaption(int state)
{
    TaJuceOglFontUser::m_colText = m_colText[state].withAlpha(getAlphaValueForDisablement());
    if (m_bTextPulse)
    {
        const float target = m_bTextFade.load() ? 0.0f : 1.0f;
        // The pulse moves 0.1 per frame toward its target, so a full fade takes 10 frames.
        if (m_fTextPulseAlpha < target)
            m_fTextPulseAlpha = juce::jmin(target, m_fTextPulseAlpha + 0.1f);
        else
            m_fTextPulseAlpha = juce::jmax(target, m_fTextPulseAlpha - 0.1f);
        m_fTextPulseAlphaDrawn = m_fTextPulseAlpha;
        // Maps the pulse range 0 to 1 onto alpha 0.5 to 1, so the caption dims without vanishing.
        TaJuceOglFontUser::m_colText = TaJuceOglFontUser::m_colText.withAlpha((m_fTextPulseAlpha + 1.0f) * 0.5f);
    }
    juce::String caption;
    {
        const juce::ScopedLock sl(m_csText);
        caption = m_strText[state];
    }
    drawString(caption, nullptr);
}

// Render thread.
void TaJuceButton::render(int)
{
    // juce::CriticalSection is re-entrant, so invertAllImages can take the same lock again further
    // down.
    const juce::ScopedLock sl(m_csRender);
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    const int state = getCurrentImageNum();
    if (state > 3)
        return;

    if (m_bFlashing && m_nFlashPeriodMs > 0)
    {
        // The images stay swapped for the first (1 - duty) part of each period. A 1000 ms period
        // at 0.25 duty gives a threshold of 750 ms.
        const int threshold = (int) ((1.0f - m_fFlashDuty) * (float) m_nFlashPeriodMs);
        const int phase = (int) (TaJuceColourFader::now() % m_nFlashPeriodMs);
        const bool swapped = phase < threshold;
        // Inverts only when the wanted phase differs from the current one, so the images swap once
        // per change and not every frame.
        if (swapped != m_bImagesInverted)
            invertAllImages();
    }
    else if (m_bImagesInverted)
    {
        invertAllImages();
    }

    const auto colour = m_colButton[state].withMultipliedAlpha(getAlphaValueForDisablement());
    const bool hasImage = m_images[state].isValid() || m_images[0].isValid();
    if (! m_bTextOnly && hasImage)
    {
        // Turning on alpha dropping marks the texture for a new upload so the change takes effect.
        if (m_bDropAlpha && ! m_texMain.m_bDropAlpha)
        {
            m_texMain.m_bDropAlpha = true;
            m_texMain.m_bNeedsUpload = true;
        }
        glBindTexture(m_texMain);
        glColour(colour);
        renderButton();
    }
    else
    {
        glSetFlag(GL_TEXTURE_2D, false);
        glColour(colour);
        // Blending is enabled only for a translucent fill; an opaque fill draws without it.
        if (colour.getAlpha() < 255)
            glSetFlag(GL_BLEND, true);
        glFillRect(getLocalBounds());
    }

    if (hasImage && ! m_bReadOnly.load())
    {
        glBindTexture(m_texMain);
        // The glow is drawn only for a button with an image that can be used.
        drawHoverGlow(state == 0);
    }
    else
    {
        // No glow drawn: nothing of it is on its way either.
        m_fGlowLevelDrawn = -1.0f;
    }

    drawBorder();

    if (m_bShowOverlay[state])
        renderOverlay();
    else
        renderCaption(state);
}

void TaJuceButton::paintButton(juce::Graphics& g, bool)
{
    g.setColour(m_colButton[getCurrentImageNum()]);
    g.fillRect(getLocalBounds());
}

void TaJuceButton::paint(juce::Graphics& g)
{
    paintButton(g, false);
}

//==============================================================================
TaJuceScalableButton::TaJuceScalableButton(const juce::String& name)
    : TaJuceButton(name)
{
    // Before init runs, the button has no meshes, and renderButton finds nothing to draw.
    init();
}

TaJuceScalableButton::~TaJuceScalableButton()
{
    // The render thread is gone from this button: the published pointers are
    // the meshes the message thread still references.
    for (auto& p : m_publishedMeshes)
        p.store(nullptr);
}

void TaJuceScalableButton::init()
{
    // Corners of 4 pixels stay unscaled in the nine-patch; only the middle strips stretch.
    m_nCornerInsets[0] = m_nCornerInsets[1] = 4;
    m_bNoHoverEffects = true;
    for (int s = 0; s < 4; ++s)
    {
        m_bUseGradient[s] = false;
        m_bGradientAtCorners[s] = true;
        m_meshes[s] = new ImageInfo();
        // Each slot starts published with the mesh this object owns, as publish() expects before
        // it can swap.
        m_publishedMeshes[s].store(m_meshes[s].get());
    }
    for (int s = 0; s < 4; ++s)
        setButtonColour(juce::Colours::white, (EImage) s);
}

void TaJuceScalableButton::setButtonColour(const juce::Colour& colour, EImage state)
{
    if (state == eImageAll)
    {
        for (int s = 0; s < 4; ++s)
            setButtonColour(colour, (EImage) s);
        return;
    }
    if ((int) state < 0 || (int) state > 3)
        return;
    // A solid colour replaces any gradient set before for this state.
    m_bUseGradient[state] = false;
    {
        const juce::ScopedLock sl(m_csRender);
        m_colButton[state] = colour;
    }
    updateDisplay();
    updateImageInfo(state);
}

void TaJuceScalableButton::resized()
{
    if (getWidth() != 0 && getHeight() != 0)
        for (int s = 0; s < 4; ++s)
            updateImageInfo((EImage) s);
    TaJuceButton::resized();
}

juce::Point<int> TaJuceScalableButton::meshImageSize() const
{
    for (const auto& image : m_images)
        if (image.isValid())
            return { image.getWidth(), image.getHeight() };
    return {};
}

void TaJuceScalableButton::updateImageInfo(EImage state)
{
    if ((int) state < 0 || (int) state > 3)
        return;
    // Returns only when both sides are zero; a zero on one side alone still builds a mesh.
    if (getWidth() == 0 && getHeight() == 0)
        return;
    ImageInfo::Ptr mesh;
    if (! m_bUseGradient[state])
    {
        mesh = updateImageInfoSolidColour(state);
    }
    else if (m_bGradientAtCorners[state])
    {
        juce::Colour colours[4];
        const auto& stops = m_gradients[state].m_colourStops;
        for (int i = 0; i < 4; ++i)
            colours[i] = i < stops.size() ? stops.getReference(i).colour : juce::Colours::transparentBlack;
        mesh = updateImageInfoColoursAtCorners(state, colours);
    }
    else
    {
        mesh = updateImageInfoColoursAtPositions(state);
    }
    publish(state, mesh);
}

void TaJuceScalableButton::publish(EImage state, ImageInfo::Ptr mesh)
{
    // The render thread takes the published mesh for the time it draws it
    // (the slot is null meanwhile): swap only when it holds the one we own,
    // so a mesh in use is never freed.
    for (;;)
    {
        ImageInfo* expected = m_meshes[state].get();
        // Fails while the render thread holds the mesh and the slot is null, and spins with a
        // yield until it puts the mesh back.
        if (m_publishedMeshes[state].compare_exchange_weak(expected, mesh.get()))
            break;
        juce::Thread::yield();
    }
    // Replacing the owned pointer after the swap drops this object's hold on the old mesh only
    // once the render thread can no longer take it.
    m_meshes[state] = mesh;
}

TaJuceScalableButton::ImageInfo::Ptr TaJuceScalableButton::updateImageInfoSolidColour(EImage state)
{
    const auto colour = m_colButton[state];
    const juce::Colour colours[4] = { colour, colour, colour, colour };
    return updateImageInfoColoursAtCorners(state, colours);
}

TaJuceScalableButton::ImageInfo::Ptr TaJuceScalableButton::updateImageInfoColoursAtCorners(EImage state,
                                                                                          const juce::Colour (&colours)[4])
{
    const auto imageSize = meshImageSize();
    const float w = (float) getWidth(), h = (float) getHeight();
    const float ix = (float) m_nCornerInsets[0], iy = (float) m_nCornerInsets[1];
    const float iw = (float) imageSize.x, ih = (float) imageSize.y;
    // Grid lines at the edges and at the insets. A 100-wide button with 4-pixel insets gets lines
    // at 0, 4, 96 and 100, and a 20-wide image gives texture lines at 0, 0.2, 0.8 and 1.
    const float xs[4] = { 0.0f, ix, w - ix, w };
    const float ys[4] = { 0.0f, iy, h - iy, h };
    const float us[4] = { 0.0f, iw > 0 ? ix / iw : 0.0f, iw > 0 ? (iw - ix) / iw : 0.0f, 1.0f };
    const float vs[4] = { 0.0f, ih > 0 ? iy / ih : 0.0f, ih > 0 ? (ih - iy) / ih : 0.0f, 1.0f };
    const bool horizontal = m_gradients[state].m_bHorizontal;

    ImageInfo::Ptr mesh = new ImageInfo();
    addGridQuads(*mesh, 4, 4, [&](size_t col, size_t row) {
        ImageInfo::Quad::Vertex v;
        v.x = xs[col];
        v.y = ys[row];
        v.u = us[col];
        v.v = vs[row];
        // Each colour belongs to one whole grid line: columns for a horizontal gradient, rows
        // otherwise.
        v.colour = colours[horizontal ? col : row];
        return v;
    });
    return mesh;
}

TaJuceScalableButton::ImageInfo::Ptr TaJuceScalableButton::updateImageInfoColoursAtPositions(EImage state)
{
    const auto& gradient = m_gradients[state];
    const bool horizontal = gradient.m_bHorizontal;
    const auto imageSize = meshImageSize();
    const int sizes[2] = { getWidth(), getHeight() };
    const int imageSizes[2] = { imageSize.x, imageSize.y };

    // Grid lines along each axis: coordinate and texture coordinate.
    std::vector<std::pair<float, float>> lines[2];
    for (int axis = 0; axis < 2; ++axis)
    {
        const float size = (float) sizes[axis], inset = (float) m_nCornerInsets[axis];
        const float image = (float) imageSizes[axis];
        auto& l = lines[axis];
        l = { { 0.0f, 0.0f }, { inset, image > 0 ? inset / image : 0.0f },
              { size - inset, image > 0 ? (image - inset) / image : 0.0f }, { size, 1.0f } };
        if (axis == (horizontal ? 0 : 1))
        {
            for (const auto& stop : gradient.m_colourStops)
            {
                // Stops at or beyond the ends add no line, since the edge lines are already there.
                if (stop.position <= 0.0f || stop.position >= 1.0f)
                    continue;
                // Stops snap down to whole pixels.
                const float c = (float) (int) (stop.position * size);
                float t = 0.0f;
                if (image <= 0.0f)
                    t = 0.0f;
                else if (c < inset)
                    t = c / image;
                else if (c > size - inset)
                    t = 1.0f - (size - c) / image;
                else
                    t = inset / image + (c - inset) * (1.0f - 2.0f * inset / image) / juce::jmax(1.0f, size - 2.0f * inset);
                l.push_back({ c, t });
            }
            // Sorting keeps the lines in coordinate order so that neighbouring lines bound a cell.
            std::sort(l.begin(), l.end());
        }
    }

    ImageInfo::Ptr mesh = new ImageInfo();
    const int axis = horizontal ? 0 : 1;
    // At least 1, so a zero size does not divide by zero.
    const float axisSize = (float) juce::jmax(1, sizes[axis]);
    addGridQuads(*mesh, lines[0].size(), lines[1].size(), [&](size_t col, size_t row) {
        ImageInfo::Quad::Vertex v;
        v.x = lines[0][col].first;
        v.y = lines[1][row].first;
        v.u = lines[0][col].second;
        v.v = lines[1][row].second;
        v.colour = gradient.getColourAtPosition((horizontal ? v.x : v.y) / axisSize);
        return v;
    });
    return mesh;
}

// Render thread.
void TaJuceScalableButton::renderButton()
{
    renderButton(getCurrentImageNum(), getAlphaValueForDisablement());
}

// Render thread.
void TaJuceScalableButton::renderButton(int state, float alpha)
{
    if (state < 0 || state > 3)
        return;
    // Emptying the slot while drawing tells publish() not to replace the mesh in use. A null slot
    // means it is taken, and this state draws nothing this time.
    auto* mesh = m_publishedMeshes[state].exchange(nullptr);
    if (mesh == nullptr)
        return;
    oglStateApply();
    auto& f = gl();
    f.begin(GL_QUADS);
    for (const auto& quad : mesh->quads)
        for (const auto& v : quad.vertices)
        {
            glColour(v.colour.withMultipliedAlpha(alpha));
            // Applied for each vertex so that the new colour reaches the vertex before it is sent.
            oglStateApply();
            f.texCoord2f(v.u, v.v);
            f.vertex2f(v.x, v.y);
        }
    f.end();
    // Putting the mesh back lets a waiting publish() go ahead.
    m_publishedMeshes[state].store(mesh);
}

void TaJuceScalableButton::paintButton(juce::Graphics& g, bool)
{
    g.setColour(m_colButton[getCurrentImageNum()]);
    g.fillRect(getLocalBounds());
}

// Render thread.
void TaJuceScalableButton::drawHoverGlow(bool)
{
    if (m_bGlowRising.load())
        m_fGlowLevel = juce::jmin(1.0f, m_fGlowLevel + m_fGlowRiseStep);
    else
        m_fGlowLevel = juce::jmax(0.0f, m_fGlowLevel - m_fGlowFallStep);
    // Stores the level last drawn, which the render thread updates each frame.
    m_fGlowLevelDrawn = m_fGlowLevel;
    if (m_fGlowLevel > 0.0f)
        renderButton(getCurrentImageNum() + 2, m_fGlowLevel);
}

// Render thread.
void TaJuceScalableButton::drawString(const juce::String& text, juce::Colour* colour)
{
    ensureFontSet();
    auto* font = currentFont();
    const bool fits = font != nullptr && font->getStringWidth(text) <= getWidth() && font->getLineHeight() <= getHeight();
    // A caption too wide or tall for the button is left out unless overflow is allowed.
    if (fits || m_bAllowTextOverflow)
        TaJuceButton::drawString(text, colour);
}

//==============================================================================
TaJuceRoundedButton::TaJuceRoundedButton(const juce::String& name, int cornerRadius, int style)
    : TaJuceButton(name), m_nCornerRadius(cornerRadius), m_nStyle(style)
{
    m_colOff = m_colOn = m_colOffHover = m_colOnHover = juce::Colours::transparentBlack;
    m_colOverlayOff = m_colOverlayOn = m_colOverlayOffHover = m_colOverlayOnHover = juce::Colours::transparentBlack;
}

juce::Image* TaJuceRoundedButton::getImage(int cornerRadius, int style)
{
    // Body shapes by style, each list sorted by width; they live as long as
    // the process and are shared by every rounded button.
    static juce::OwnedArray<juce::Image> imageArray[16];
    static juce::CriticalSection addLock;

    const juce::ScopedLock sl(addLock);
    if (style < 0 || style > 15)
        style = 0;
    // Radius is at least 1, and a shape is keyed by its width, 2 r.
    const int r = juce::jmax(1, cornerRadius);
    auto& list = imageArray[style];

    // Binary search for the first shape at least 2 r wide: the place to return or to insert.
    int lo = 0, hi = list.size();
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        if (list[mid]->getWidth() < 2 * r)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < list.size() && list[lo]->getWidth() == 2 * r)
        return list[lo];

    // Drawn at twice the size and scaled down once: smooth corners for free.
    juce::Image big(juce::Image::ARGB, 4 * r, 4 * r, true);
    {
        juce::Graphics g(big);
        g.setColour(juce::Colours::white);
        g.fillEllipse(0.0f, 0.0f, (float) (4 * r), (float) (4 * r));
        const float s = (float) (2 * r);
        // Each set square cancels the rounding of one corner. Bit 1 squares both left corners, bit
        // 2 both right, bit 4 both top, and bit 8 both bottom, so style 4 gives square top
        // corners.
        if ((style & 5) != 0)
            g.fillRect(0.0f, 0.0f, s, s);
        if ((style & 6) != 0)
            g.fillRect(s, 0.0f, s, s);
        if ((style & 9) != 0)
            g.fillRect(0.0f, s, s, s);
        if ((style & 10) != 0)
            g.fillRect(s, s, s, s);
    }
    // The ellipse is drawn 4 r wide and scaled down to 2 r. For r = 8, it is drawn 32 pixels wide
    // and stored 16 pixels wide.
    auto* image = new juce::Image(big.rescaled(2 * r, 2 * r, juce::Graphics::mediumResamplingQuality));
    list.insert(lo, image);
    return image;
}

void TaJuceRoundedButton::setButtonColour(const juce::Colour& off, const juce::Colour& on, const juce::Colour& offHover,
                                          const juce::Colour& onHover)
{
    {
        const juce::SpinLock::ScopedLockType sl(m_lockColours);
        m_colOff = off;
        m_colOn = on;
        m_colOffHover = offHover;
        m_colOnHover = onHover;
    }
    updateButtonColour(true);
}

void TaJuceRoundedButton::setButtonColour(const juce::Colour& off, const juce::Colour& on, bool makeHoverColours)
{
    if (makeHoverColours)
        setButtonColour(off, on, off.interpolatedWith(juce::Colours::white, 0.2f), on.interpolatedWith(juce::Colours::white, 0.2f));
    else
        setButtonColour(off, on, off, on);
}

void TaJuceRoundedButton::setOverlayImage(const juce::Image& image)
{
    // All four overlay textures, for off, on and both hover states, get the same image.
    for (auto& texture : m_texRoundedOverlay)
        texture.setImage(image);
}

void TaJuceRoundedButton::setOverlayColour(const juce::Colour& colour)
{
    {
        const juce::SpinLock::ScopedLockType sl(m_lockColours);
        m_colOverlayOff = m_colOverlayOn = m_colOverlayOffHover = m_colOverlayOnHover = colour;
        m_bOverlayColourSet = true;
    }
    updateButtonColour(true);
}

void TaJuceRoundedButton::updateButtonColour(bool immediate)
{
    // Immediate changes take 0 ms; other changes fade over the global fade time.
    const int fadeMs = immediate ? 0 : TaJuceColourFader::globalFadeTimeMs;
    const bool hover = m_bHovered.load() && ! m_bReadOnly.load();
    juce::Colour fill, overlay;
    {
        const juce::SpinLock::ScopedLockType sl(m_lockColours);
        if (checkButtonOnState())
        {
            fill = hover ? m_colOnHover : m_colOn;
            overlay = hover ? m_colOverlayOnHover : m_colOverlayOn;
        }
        else
        {
            fill = hover ? m_colOffHover : m_colOff;
            overlay = hover ? m_colOverlayOffHover : m_colOverlayOff;
        }
    }
    // The faders are set outside the spin lock, from the copied colours.
    m_faderFill.setColour(fill, fadeMs);
    m_faderOverlay.setColour(overlay, fadeMs);
}

void TaJuceRoundedButton::regenerateImages()
{
    if (auto* image = getImage(m_nCornerRadius, m_nStyle))
        m_texBody.setImage(*image);
    m_bNeedsRegenerate = false;
}

// Render thread.
void TaJuceRoundedButton::drawButtonText(juce::Colour colour)
{
    juce::String caption;
    {
        const juce::ScopedLock sl(m_csText);
        caption = m_strText[getCurrentImageNum()];
    }
    drawString(caption, &colour);
}

// Render thread.
void TaJuceRoundedButton::render(int)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    // The body image is rebuilt on the render thread, before the first quad that uses it.
    if (m_bNeedsRegenerate.load())
        regenerateImages();
    // Called each frame, so hover and value changes start their fades without a separate
    // notification.
    updateButtonColour(false);
    if (m_pOglComponent == nullptr)
        return;

    auto fill = m_faderFill.getColour();
    // Bright fills get a black caption and dark fills a white one, with a cut-off at 130 of 255;
    // white gives 255, hence black.
    auto caption = (int) (fill.getPerceivedBrightness() * 255.0f) > 130 ? juce::Colours::black : juce::Colours::white;
    if (m_bReadOnly.load())
    {
        fill = fill.withAlpha(getAlphaValueForDisablement());
        caption = caption.withAlpha(getAlphaValueForDisablement());
    }

    glColour(fill);
    gl9Quad(m_texBody, m_nCornerRadius, m_nCornerRadius, getLocalBounds());

    const bool on = getValue() != 0.0f;
    const bool hover = m_bHovered.load() && ! m_bReadOnly.load();
    // The overlay texture index is 0 to 3: on adds 1 and hover adds 2.
    auto& overlay = m_texRoundedOverlay[(on ? 1 : 0) + (hover ? 2 : 0)];
    overlay.glBindTexture(m_pOglComponent);
    const int w = overlay.getBoundImageWidth(), h = overlay.getBoundImageHeight();
    if (w > 0 && h > 0)
    {
        // Without an overlay colour of its own, the overlay takes the caption colour.
        glColour(m_bOverlayColourSet ? m_faderOverlay.getColour() : caption);
        overlay.glQuad({ (getWidth() - w) / 2, (getHeight() - h) / 2, w, h });
    }
    glSetFlag(GL_TEXTURE_2D, false);

    drawButtonText(caption);
}

void TaJuceRoundedButton::mouseEnter(const juce::MouseEvent& e)
{
    // Set before the base call, so any redraw it causes already sees the new hover state.
    m_bHovered = true;
    TaJuceButton::mouseEnter(e);
}

void TaJuceRoundedButton::mouseExit(const juce::MouseEvent& e)
{
    m_bHovered = false;
    TaJuceButton::mouseExit(e);
}

bool TaJuceButton::isPictureAnimating() const
{
    if (TaJuceControlWithHelpers::isPictureAnimating() || (m_bFlashing && m_nFlashPeriodMs > 0))
        return true;
    // Keeps drawing until the pulse's drawn alpha reaches its target.
    return m_bTextPulse && m_fTextPulseAlphaDrawn.load() != (m_bTextFade.load() ? 0.0f : 1.0f);
}

bool TaJuceRoundedButton::isPictureAnimating() const
{
    // Also keeps drawing while either fader is mid-fade or a body image is waiting to be made.
    return TaJuceButton::isPictureAnimating() || m_faderFill.isFading() || m_faderOverlay.isFading()
           || m_bNeedsRegenerate.load();
}

void TaJuceRoundedButton::finishFades()
{
    TaJuceButton::finishFades();
    // Sets the colours with no fade, so the faders end on the final colours.
    updateButtonColour(true);
}

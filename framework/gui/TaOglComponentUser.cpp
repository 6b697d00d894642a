/*
 * Holds the drawing primitives shared by everything on the canvas. setEditor attaches an object to
 * an editor and its canvas. glColour and glSetFlag only write the canvas's requested OpenGL state,
 * and each primitive calls oglStateApply before sending geometry through gl(), so state reaches
 * OpenGL only through the canvas. Geometry is sent as GL_QUADS, rectangles or a triangle fan, with
 * texture coordinates for the nine-slice box. interpolatedWith_TA blends two colours channel by
 * channel.
 */
#include "framework/gui/TaOglComponentUser.h"

#include "framework/gui/TaJuceEditorBase.h"
#include "framework/gui/TaOglComponent.h"
#include "framework/gui/TaOglComponentTexture.h"
#include "framework/gui/TaOglFunctions.h"

#include <cmath>

using namespace juce::gl;

void TaOglComponentUser::setEditor(TaJuceEditorBase* editor)
{
    // Reattaching to the same editor returns before the wait below. glBindTexture calls this from
    // inside a render, and this check means it never waits on its own m_bInRender.
    if (editor == m_pEditor)
        return;

    while (m_pOglComponent != nullptr && m_bInRender.load())
        juce::Thread::sleep(1);

    if (editor == nullptr)
    {
        m_pOglComponent = nullptr;
        m_pEditor = nullptr;
        return;
    }
    m_pEditor = editor;
    // The canvas is the editor's own member, so it lives as long as that editor does.
    m_pOglComponent = &editor->m_oglComponent;
}

TaJuceProcessorBase* TaOglComponentUser::getProcessor() const
{
    return m_pEditor != nullptr ? m_pEditor->m_pProcessor : nullptr;
}

TaOglFunctions& TaOglComponentUser::gl() const
{
    // Unattached objects draw through the shared default, which calls OpenGL directly.
    return m_pOglComponent != nullptr ? m_pOglComponent->getOglFunctions() : TaOglFunctions::getDefault();
}

// Render thread.
void TaOglComponentUser::glColour(const juce::Colour& colour)
{
    // Without a canvas the colour request is dropped.
    if (m_pOglComponent != nullptr)
        m_pOglComponent->m_oglStateRequested.colour = colour;
}

// Render thread.
void TaOglComponentUser::glSetFlag(int capability, bool on)
{
    if (m_pOglComponent == nullptr)
        return;
    auto& requested = m_pOglComponent->m_oglStateRequested;
    switch (capability)
    {
        case GL_TEXTURE_2D: requested.texture2D = on; break;
        case GL_SCISSOR_TEST: requested.scissor = on; break;
        case GL_BLEND: requested.blend = on; break;
        default: break;
    }
}

// Render thread.
void TaOglComponentUser::oglStateApply()
{
    if (m_pOglComponent != nullptr)
        m_pOglComponent->oglStateApply();
}

// Render thread.
void TaOglComponentUser::glVertex(float x, float y)
{
    oglStateApply();
    gl().vertex2f(x, y);
}

// Render thread.
void TaOglComponentUser::glFillRect(const juce::Rectangle<int>& r)
{
    oglStateApply();
    gl().recti(r.getX(), r.getY(), r.getRight(), r.getBottom());
}

// Render thread.
void TaOglComponentUser::glFillRect(const juce::Rectangle<int>& r, const juce::Colour& colour)
{
    glColour(colour);
    glFillRect(r);
}

// Render thread.
void TaOglComponentUser::glRectOutline(const juce::Rectangle<int>& r)
{
    // For example, r at (10, 20) sized 30 x 5 gives strips y 20..21 and 24..25 across x 10..40,
    // and x 10..11 and 39..40 down its height.
    const int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    auto& f = gl();
    oglStateApply();
    f.recti(x, y, x + w, y + 1);
    oglStateApply();
    f.recti(x, y + h - 1, x + w, y + h);
    oglStateApply();
    f.recti(x, y, x + 1, y + h);
    oglStateApply();
    f.recti(x + w - 1, y, x + w, y + h);
}

// Render thread.
void TaOglComponentUser::gl9Quad(TaOglComponentTexture& texture, int cornerW, int cornerH, const juce::Rectangle<int>& r)
{
    // Binding through this object's canvas also requests texturing and the texture's blending,
    // which the next line applies.
    texture.glBindTexture(m_pOglComponent);
    oglStateApply();

    const float W = (float) texture.getBoundImageWidth();
    const float H = (float) texture.getBoundImageHeight();
    // If the texture has no bound image, it is bound but nothing is drawn.
    if (W <= 0.0f || H <= 0.0f)
        return;

    // For example, W = 32 and cornerW = 8 give s = 0, 0.25, 0.75 and 1. With r spanning x 0..100,
    // x = 0, 8, 92 and 100, so the corners keep their 8 pixels.
    const float s[4] = { 0.0f, (float) cornerW / W, (W - (float) cornerW) / W, 1.0f };
    const float t[4] = { 0.0f, (float) cornerH / H, (H - (float) cornerH) / H, 1.0f };
    const int x[4] = { r.getX(), r.getX() + cornerW, r.getRight() - cornerW, r.getRight() };
    const int y[4] = { r.getY(), r.getY() + cornerH, r.getBottom() - cornerH, r.getBottom() };

    auto& f = gl();
    // All nine slices go into one GL_QUADS batch: columns outer, rows inner, each quad top-left,
    // top-right, bottom-right, bottom-left.
    f.begin(GL_QUADS);
    for (int col = 0; col < 3; ++col)
    {
        for (int row = 0; row < 3; ++row)
        {
            f.texCoord2f(s[col], t[row]);
            f.vertex2f((float) x[col], (float) y[row]);
            f.texCoord2f(s[col + 1], t[row]);
            f.vertex2f((float) x[col + 1], (float) y[row]);
            f.texCoord2f(s[col + 1], t[row + 1]);
            f.vertex2f((float) x[col + 1], (float) y[row + 1]);
            f.texCoord2f(s[col], t[row + 1]);
            f.vertex2f((float) x[col], (float) y[row + 1]);
        }
    }
    f.end();
}

// Render thread.
void TaOglComponentUser::glFillEllipse(const juce::Rectangle<int>& r, const juce::Colour& centre, const juce::Colour& edge,
                                       float startAngle, float endAngle)
{
    const float cx = (float) r.getX() + (float) r.getWidth() / 2.0f;
    const float cy = (float) r.getY() + (float) r.getHeight() / 2.0f;
    const float rx = (float) r.getWidth() / 2.0f;
    const float ry = (float) r.getHeight() / 2.0f;
    // pi/32 gives 64 segments for a full turn from 0 to 2 pi.
    constexpr float step = juce::MathConstants<float>::pi / 32.0f;

    auto& f = gl();
    oglStateApply();
    f.begin(GL_TRIANGLE_FAN);
    // Colour requests are applied inside the fan, giving the centre vertex one colour and the rim
    // another. Under smooth shading, each triangle grades from centre to edge.
    glColour(centre);
    oglStateApply();
    f.vertex2f(cx, cy);
    glColour(edge);
    // The loop stops short of endAngle. For example, 0 to pi/2 emits steps 0 through 15, and the
    // closing vertex below lands exactly on pi/2.
    for (float a = startAngle; a < endAngle; a += step)
    {
        oglStateApply();
        f.vertex2f(cx + std::sin(a) * rx, cy - std::cos(a) * ry);
    }
    oglStateApply();
    f.vertex2f(cx + std::sin(endAngle) * rx, cy - std::cos(endAngle) * ry);
    f.end();
}

juce::Colour interpolatedWith_TA(const juce::Colour& a, const juce::Colour& b, float t)
{
    if (t <= 0.0f)
        return a;
    if (t >= 1.0f)
        return b;
    const auto mix = [t](juce::uint8 from, juce::uint8 to) {
        // The blend is truncated, not rounded. For example, 0 to 255 at t = 0.5 gives 127.5, which
        // becomes 127.
        return (juce::uint8) (int) ((float) from * (1.0f - t) + (float) to * t);
    };
    return juce::Colour(mix(a.getRed(), b.getRed()), mix(a.getGreen(), b.getGreen()),
                        mix(a.getBlue(), b.getBlue()), mix(a.getAlpha(), b.getAlpha()));
}

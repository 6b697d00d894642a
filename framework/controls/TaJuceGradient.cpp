/*
 * Fills the component with a four-corner colour gradient through OpenGL, with a Graphics fallback.
 * The setters write the corners under m_lock, and render copies them under the same lock before
 * drawing, so a frame never mixes old and new corners. render draws one quad whose vertex colours
 * are interpolated across it, then an optional outline.
 */
#include "framework/controls/TaJuceGradient.h"

#include "framework/gui/TaOglComponent.h"
#include "framework/gui/TaOglFunctions.h"

using namespace juce::gl;

TaJuceGradient::TaJuceGradient(const juce::String& name)
    : TaOglChildComponent(name)
{
}

void TaJuceGradient::setHorizontalColours(juce::Colour first, juce::Colour second)
{
    const juce::SpinLock::ScopedLockType sl(m_lock);
    m_colTopLeft = m_colTopRight = first;
    m_colBottomLeft = m_colBottomRight = second;
}

void TaJuceGradient::setSolidColour(juce::Colour colour)
{
    const juce::SpinLock::ScopedLockType sl(m_lock);
    m_colTopLeft = m_colTopRight = m_colBottomLeft = m_colBottomRight = colour;
}

// Render thread.
void TaJuceGradient::render(int)
{
    juce::Colour corners[4];
    {
        const juce::SpinLock::ScopedLockType sl(m_lock);
        // Clockwise from the top left, in the same order as the points below.
        corners[0] = m_colTopLeft;
        corners[1] = m_colTopRight;
        corners[2] = m_colBottomRight;
        corners[3] = m_colBottomLeft;
    }
    const float w = (float) getWidth(), h = (float) getHeight();
    const juce::Point<float> points[4] = { { 0.0f, 0.0f }, { w, 0.0f }, { w, h }, { 0.0f, h } };

    glSetFlag(GL_TEXTURE_2D, false);
    oglStateApply();
    auto& f = gl();
    f.begin(GL_QUADS);
    for (int i = 0; i < 4; ++i)
    {
        glColour(corners[i]);
        // Applied before each vertex so that vertex takes its own colour.
        oglStateApply();
        f.vertex2f(points[i].x, points[i].y);
    }
    f.end();

    if (m_bShowOutline)
    {
        glColour(m_colOutline);
        const int iw = getWidth(), ih = getHeight();
        // The bottom row and the right column lie just outside the bounds.
        glFillRect({ 0, 0, iw, 1 });
        glFillRect({ 0, ih, iw, 1 });
        glFillRect({ 0, 0, 1, ih });
        glFillRect({ iw, 0, 1, ih });
    }
}

void TaJuceGradient::paint(juce::Graphics& g)
{
    // The fallback uses only the left corners, as a vertical gradient from top to bottom.
    g.setGradientFill(juce::ColourGradient(m_colTopLeft, 0.0f, 0.0f, m_colBottomLeft, 0.0f, (float) getHeight(), false));
    g.fillAll();
}

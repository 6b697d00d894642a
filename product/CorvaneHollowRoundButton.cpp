/*
 * Draws a round toggle from two white 24 x 24 textures made once in the constructor, a filled dot
 * and a ring, and tints whichever the value picks with a colour fader. The mouse handlers only
 * flip the atomic hover flag; each frame on the render thread retargets the fader from that flag.
 * isPictureAnimating keeps frames coming until the fader has reached the colour the flag asks for,
 * and finishFades jumps straight to it.
 */
#include "product/CorvaneHollowRoundButton.h"

namespace
{
// A white 24 x 24 shape on transparent, tinted when drawn.
juce::Image makeShape(bool filled)
{
    juce::Image image(juce::Image::ARGB, 24, 24, true);
    juce::Graphics g(image);
    g.setColour(juce::Colours::white);
    if (filled)
        g.fillEllipse(0.0f, 0.0f, 23.0f, 23.0f);
    else
        g.drawEllipse(0.5f, 0.5f, 23.0f, 23.0f, 1.5f);
    return image;
}
} // namespace

CorvaneHollowRoundButton::CorvaneHollowRoundButton(const juce::String& name, juce::Colour normal, juce::Colour hover)
    : TaJuceButton(name), m_fader(normal), m_colNormal(normal), m_colHover(hover)
{
    m_texDot.setImage(makeShape(true));
    m_texRing.setImage(makeShape(false));
}

// Render thread.
void CorvaneHollowRoundButton::render(int)
{
    if (getWidth() == 0 || getHeight() == 0)
        return;
    m_fader.setColour(m_bHover.load() ? m_colHover : m_colNormal, TaJuceColourFader::globalFadeTimeMs);
    if (m_pOglComponent == nullptr)
        return;
    glColour(m_fader.getColour());
    // Any non-zero value counts as on and shows the dot.
    auto& texture = getValue() != 0.0f ? m_texDot : m_texRing;
    glBindTexture(texture);
    texture.glQuad(getLocalBounds());
}

void CorvaneHollowRoundButton::mouseEnter(const juce::MouseEvent& e)
{
    m_bHover = true;
    TaJuceControlWithHelpers::mouseEnter(e);
}

void CorvaneHollowRoundButton::mouseExit(const juce::MouseEvent& e)
{
    m_bHover = false;
    TaJuceControlWithHelpers::mouseExit(e);
}

bool CorvaneHollowRoundButton::isPictureAnimating() const
{
    return TaJuceButton::isPictureAnimating() || m_fader.isFading()
           || m_fader.getTarget() != (m_bHover.load() ? m_colHover : m_colNormal);
}

void CorvaneHollowRoundButton::finishFades()
{
    TaJuceButton::finishFades();
    // A fade time of 0 lands on the target at once, so isPictureAnimating's target test is met
    // without waiting for a frame.
    m_fader.setColour(m_bHover.load() ? m_colHover : m_colNormal, 0);
}

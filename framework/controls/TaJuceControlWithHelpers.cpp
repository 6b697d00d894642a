/*
 * Gives controls image slots, a hover glow that steps once per frame, a fading border and text
 * drawing, as helpers that derived controls call from their own render or paint code. The image
 * setters store images in m_images and call updateDisplay. setCurrentImage then picks which stored
 * image the main texture shows, falling back to slot 0. Mouse enter and exit only flip
 * m_bGlowRising; drawHoverGlow, run on the render thread, moves the glow level toward that target
 * and publishes it in m_fGlowLevelDrawn, which isPictureAnimating reads. The border colour comes
 * from m_faderBorder, whose fade finishFades cuts short.
 */
#include "framework/controls/TaJuceControlWithHelpers.h"

#include "framework/gui/TaOglComponent.h"

using namespace juce::gl;

TaJuceControlWithHelpers::TaJuceControlWithHelpers(const juce::String& name)
    : TaJuceControl(name)
{
    m_texMain.m_strName = name;
    // A new control's border settles from white to its resting grey.
    m_faderBorder = TaJuceColourFader(juce::Colours::white);
    m_faderBorder.setColour(m_colBorder, TaJuceColourFader::globalFadeTimeMs);
}

TaJuceControlWithHelpers::~TaJuceControlWithHelpers() = default;

void TaJuceControlWithHelpers::setImage(const juce::Image* image, EImage state)
{
    // eImageAll fans out into one call per slot 0 to 3, and each of those calls updateDisplay.
    if (state == eImageAll)
    {
        for (int s = 0; s < 4; ++s)
            setImage(image, (EImage) s);
        return;
    }
    if ((int) state > eImageAll || (int) state < 0)
        return;
    // A null image empties the slot, so setCurrentImage falls back to slot 0 for it.
    m_images[state] = image != nullptr ? *image : juce::Image();
    updateDisplay();
}

void TaJuceControlWithHelpers::setImagesFromTwoImageStrip(const juce::Image* strip, EImage a, EImage b)
{
    if (strip == nullptr || ! strip->isValid())
    {
        const juce::Image empty;
        setImage(&empty, a);
        setImage(&empty, b);
    }
    else
    {
        // An odd height drops the last row: a 41-pixel strip gives two 20-pixel halves starting at
        // rows 0 and 20.
        const int half = strip->getHeight() / 2;
        const auto top = strip->getClippedImage({ 0, 0, strip->getWidth(), half });
        const auto bottom = strip->getClippedImage({ 0, half, strip->getWidth(), half });
        setImage(&top, a);
        setImage(&bottom, b);
    }
    updateDisplay();
}

void TaJuceControlWithHelpers::setCurrentImage(EImage state)
{
    if ((int) state > 3 || (int) state < 0)
        return;
    // When both the chosen slot and slot 0 are empty, the texture keeps whatever it showed before.
    if (m_images[state].isValid())
        m_texMain.setImage(m_images[state]);
    else if (m_images[0].isValid())
        m_texMain.setImage(m_images[0]);
}

void TaJuceControlWithHelpers::setCurrentGlowImage(EImage state)
{
    if ((int) state > 3 || (int) state < 0)
        return;
    if (m_images[state].isValid())
    {
        m_texGlow1.setImage(m_images[eImageOffHover]);
        m_texGlow2.setImage(m_images[eImageOnHover]);
    }
    else if (m_images[0].isValid())
    {
        m_texMain.setImage(m_images[0]);
    }
}

// Render thread.
void TaJuceControlWithHelpers::glBindTexture(TaOglComponentTexture& t)
{
    t.glBindTexture(m_pOglComponent);
}

void TaJuceControlWithHelpers::paintTexture(juce::Graphics& g, juce::Image& image, juce::Rectangle<int> dest,
                                            juce::Rectangle<int> src, bool)
{
    // Scales the src region of image into dest; the trailing flag is not used here.
    g.drawImage(image, dest.getX(), dest.getY(), dest.getWidth(), dest.getHeight(), src.getX(), src.getY(),
                src.getWidth(), src.getHeight());
}

// Render thread.
void TaJuceControlWithHelpers::drawHoverGlow(bool first)
{
    // Each frame moves the level one step toward its target: with the default step 0.1 a glow
    // needs ten frames to go from nothing to full.
    if (m_bGlowRising.load())
    {
        m_fGlowLevel = juce::jmin(1.0f, m_fGlowLevel + m_fGlowRiseStep);
        // A pulse rises only once: on reaching full it turns into a fall and restores the saved
        // rise step, and the fall branch clears the pulse at zero and restores the fall step.
        if (m_bGlowPulse && m_fGlowLevel == 1.0f)
        {
            m_bGlowRising = false;
            m_fGlowRiseStep = m_fSavedGlowRiseStep;
        }
    }
    else
    {
        m_fGlowLevel = juce::jmax(0.0f, m_fGlowLevel - m_fGlowFallStep);
        if (m_bGlowPulse && m_fGlowLevel == 0.0f)
        {
            m_bGlowPulse = false;
            m_fGlowFallStep = m_fSavedGlowFallStep;
        }
    }

    // Published before the early return, so a glow that has fallen to zero still reports 0 and
    // isPictureAnimating can tell that it has ended.
    m_fGlowLevelDrawn = m_fGlowLevel;

    auto& texture = first ? m_texGlow1 : m_texGlow2;
    if (m_fGlowLevel <= 0.0f)
        return;
    texture.glBindTexture(m_pOglComponent);
    // No image was bound for this texture, so there is nothing to draw.
    if (texture.getBoundImageWidth() < 1)
        return;
    glColour(juce::Colours::white.withAlpha(m_fGlowLevel));
    texture.glQuad(m_rectGlow);
}

// Render thread.
void TaJuceControlWithHelpers::drawBorder()
{
    if (! m_bShowBorder || getWidth() <= 0 || getHeight() <= 0)
        return;
    // Texturing is turned off so the outline is drawn in flat colour rather than sampling the last
    // bound texture.
    glSetFlag(GL_TEXTURE_2D, false);
    glColour(m_faderBorder.getColour().withAlpha(getAlphaValueForDisablement()));
    glRectOutline(getLocalBounds());
}

juce::Rectangle<int> TaJuceControlWithHelpers::getTextRect() const
{
    if (m_bTextInset)
        return { m_ptTextOffset.x + 10, m_ptTextOffset.y + 2, juce::jmax(getWidth(), 20) - 20, juce::jmax(getHeight(), 2) - 2 };
    return { m_ptTextOffset.x, m_ptTextOffset.y, juce::jmax(getWidth(), 0), juce::jmax(getHeight(), 0) };
}

// Render thread.
void TaJuceControlWithHelpers::drawString(const juce::String& text, juce::Colour* colour)
{
    auto c = colour != nullptr ? *colour : m_colText;
    const bool disabled = ! isEnabledForRender();
    // Read-only text is faded like disabled text, but only a disabled control halves the highlight
    // colours below.
    if (disabled || m_bReadOnly.load())
        c = c.withAlpha(getAlphaValueForDisablement());

    // Parsing and the copy of m_highlighting both happen under m_csText.
    const juce::ScopedLock sl(m_csText);
    const auto shown = m_bHighlighting ? parseFormattedText(text) : text;
    // A local copy, so the disabled fade leaves the stored highlight colours untouched.
    auto highlighting = m_highlighting;
    if (disabled)
    {
        highlighting.normalColour = highlighting.normalColour.withMultipliedAlpha(0.5f);
        highlighting.highlightColour = highlighting.highlightColour.withMultipliedAlpha(0.5f);
    }
    if (m_bHighlighting)
        drawHightlightedStringInRect(shown, getTextRect(), highlighting);
    else
        drawStringInRect(shown, getTextRect(), &c);
}

void TaJuceControlWithHelpers::paintString(juce::Graphics& g, const juce::String& text, juce::Colour* colour)
{
    g.setColour(colour != nullptr ? *colour : m_colText);
    g.drawText(text, getTextRect(), juce::Justification::centred);
}

void TaJuceControlWithHelpers::mouseEnter(const juce::MouseEvent& e)
{
    TaJuceControl::mouseEnter(e);
    // Read-only and effect-free controls start no glow and no linked fade, but mouseExit still
    // clears both, so a glow started earlier falls back.
    if (m_bNoHoverEffects || m_bReadOnly.load())
        return;
    for (auto* linked : m_linkedControls)
        if (linked != nullptr)
            linked->setTextFade(true);
    m_bGlowRising = true;
}

void TaJuceControlWithHelpers::mouseExit(const juce::MouseEvent& e)
{
    TaJuceControl::mouseExit(e);
    for (auto* linked : m_linkedControls)
        if (linked != nullptr)
            linked->setTextFade(false);
    m_bGlowRising = false;
}

bool TaJuceControlWithHelpers::isPictureAnimating() const
{
    if (m_faderBorder.isFading())
        return true;
    // -1 until the first frame, so a control never drawn reports no glow animation. When rising, a
    // drawn level of 0.4 counts as animating and a drawn level of 1 does not.
    const float drawn = m_fGlowLevelDrawn.load();
    // A pulse rises to full and falls back to nothing, so it is on its way
    // too until it has drawn nothing.
    return drawn >= 0.0f && drawn != (m_bGlowRising.load() ? 1.0f : 0.0f);
}

void TaJuceControlWithHelpers::finishFades()
{
    // Only the border jumps to its target; the glow keeps stepping in later frames.
    m_faderBorder.setColour(m_faderBorder.getTarget(), 0);
}

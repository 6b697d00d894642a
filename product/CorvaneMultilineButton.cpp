/*
 * Copies the current state's caption under the text lock, then draws it wrapped and centred over
 * the whole button.
 */
#include "product/CorvaneMultilineButton.h"

// Render thread.
void CorvaneMultilineButton::drawButtonText(juce::Colour colour)
{
    juce::String caption;
    {
        const juce::ScopedLock sl(m_csText);
        caption = m_strText[getCurrentImageNum()];
    }
    glDrawMultiLineString({ 0, 0, getWidth(), getHeight() }, caption, colour, TaJuceOglFont::eAlignCentre,
                          TaJuceOglFont::eVAlignCentre);
}

/*
 * Sets a label up as white 12-pixel text on a transparent body; the font is taken under the text
 * lock, and only when the control already has a canvas.
 */
#include "product/CorvaneLabel.h"

#include "framework/gui/TaOglComponent.h"
#include "product/CorvanePalette.h"

void CorvaneLabel::init(TaJuceEditorBase* editor, juce::String caption)
{
    setEditor(editor);
    setTextColour(textCol, eImageAll);
    if (m_pOglComponent != nullptr)
    {
        const juce::ScopedLock sl(m_csText);
        m_pFont = m_pOglComponent->m_pFont12.get();
    }
    fontChanged();
    setButtonColour(noColour, eImageAll);
    setText(caption, eImageAll);
    // The scalable button switches hover effects off; labels keep them.
    m_bNoHoverEffects = false;
    setSize(43, 24);
}

/*
 * Gives the darkening and backdrop buttons their fixed colours, then moves both onto the editor's
 * canvas or hides them. Either change runs inside the editor's changeComponentTree.
 */
#include "framework/controls/TaJuceModalBackground.h"

#include "framework/gui/TaJuceEditorBase.h"

juce::Colour TaJuceModalBackground::s_colDarken { (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 0, (juce::uint8) 128 };
juce::Colour TaJuceModalBackground::s_colBackground { (juce::uint8) 64, (juce::uint8) 64, (juce::uint8) 64, (juce::uint8) 240 };

TaJuceModalBackground::TaJuceModalBackground()
{
    m_btnDarken.setButtonColour(s_colDarken, TaJuceControlWithHelpers::eImageAll);
    m_btnBackdrop.setButtonColour(s_colBackground, TaJuceControlWithHelpers::eImageAll);
}

void TaJuceModalBackground::setActive(TaJuceEditorBase* editor, bool active)
{
    if (editor != nullptr && active != m_bActive)
    {
        editor->changeComponentTree([&] {
            if (active)
            {
                for (auto* button : { &m_btnDarken, &m_btnBackdrop })
                {
                    auto& canvas = editor->m_oglComponent;
                    // Removing the button first and adding it at index -1 lifts it to the top. The
                    // loop order leaves the backdrop above the darkening layer.
                    canvas.removeChildComponent(button);
                    canvas.addAndMakeVisible(button, -1);
                    button->setEditor(editor);
                }
            }
            else
            {
                m_btnBackdrop.setVisible(false);
                m_btnDarken.setVisible(false);
            }
        });
    }
    // The flag follows the request even when there is no editor or nothing changed.
    m_bActive = active;
}

#include "product/CorvaneSelectorControl.h"

juce::String CorvaneSelectorControl::getCurrentDisplayText()
{
    // Built once: frames ask for the text too.
    static const juce::String prompt("    Assign to...");
    if (m_bMenuOpen.load())
        return prompt;
    return TaJuceSelectorControl::getCurrentDisplayText();
}

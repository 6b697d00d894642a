#pragma once

#include "framework/gui/TaJuceOglFontUser.h"
#include "framework/gui/TaOglComponent.h"

// Gives a control the canvas's bitmap font of a pixel size (10, 11, 12, 14 or
// 18) and announces it; nothing changes before the control has a canvas.
inline void setCanvasFont(TaJuceOglFontUser& user, int pixels)
{
    if (auto* canvas = user.m_pOglComponent)
    {
        TaJuceOglFont* font = pixels == 10   ? canvas->m_pFont10.get()
                              : pixels == 11 ? canvas->m_pFont11.get()
                              : pixels == 14 ? canvas->m_pFont14.get()
                              : pixels == 18 ? canvas->m_pFont18.get()
                                             : canvas->m_pFont12.get();
        const juce::ScopedLock sl(user.m_csText);
        user.m_pFont = font;
    }
    user.fontChanged();
}

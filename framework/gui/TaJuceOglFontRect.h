#pragma once

#include <cstdint>

// One glyph's cell in a bitmap-font atlas, in atlas pixels; right and bottom
// are exclusive, so the glyph advances by right - left.
struct TaJuceOglFontRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    // The cell of codes outside a font's range: draws nothing, advances by 0.
    static const TaJuceOglFontRect s_rectNull;
};

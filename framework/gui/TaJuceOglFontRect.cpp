#include "framework/gui/TaJuceOglFontRect.h"

// All-zero cell returned for codes outside a font's range.
const TaJuceOglFontRect TaJuceOglFontRect::s_rectNull { 0, 0, 0, 0 };

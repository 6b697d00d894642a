#pragma once

#include "framework/gui/TaJuceOglFontRect.h"

// The record of one bitmap font: its glyph table, the code range it covers,
// the line height and a width per character code, so that measuring text is
// one table lookup per character.
struct TaJuceOglFontData
{
    static constexpr int32_t knFirstChar = 10;
    static constexpr int32_t knLastChar = 2048;
    static constexpr int32_t knNumChars = knLastChar - knFirstChar + 1;

    const TaJuceOglFontRect* pRects = nullptr; // entry i for code knFirstChar + i
    int32_t firstChar = knFirstChar;
    int32_t lastChar = knLastChar;
    int32_t lineHeight = 0;                    // height of the code-10 cell
    int32_t widths[knLastChar + 1] = {};       // 0 below firstChar

    // Builds the record from a glyph table; constant-evaluated, so the records
    // exist before any code that runs at start-up can look at them.
    static constexpr TaJuceOglFontData fromRects(const TaJuceOglFontRect* rects)
    {
        TaJuceOglFontData data;
        data.pRects = rects;
        data.lineHeight = rects[0].bottom - rects[0].top;
        for (int32_t code = knFirstChar; code <= knLastChar; ++code)
            data.widths[code] = rects[code - knFirstChar].right - rects[code - knFirstChar].left;
        return data;
    }
};

// The glyph tables and records of the nine sizes (generated sources in fonts/).
extern const TaJuceOglFontRect g_rectFONT_FontText10_Chars[TaJuceOglFontData::knNumChars];
extern const TaJuceOglFontRect g_rectFONT_FontText11_Chars[TaJuceOglFontData::knNumChars];
extern const TaJuceOglFontRect g_rectFONT_FontText12_Chars[TaJuceOglFontData::knNumChars];
extern const TaJuceOglFontRect g_rectFONT_FontText14_Chars[TaJuceOglFontData::knNumChars];
extern const TaJuceOglFontRect g_rectFONT_FontText18_Chars[TaJuceOglFontData::knNumChars];
extern const TaJuceOglFontRect g_rectFONT_FontText20_Chars[TaJuceOglFontData::knNumChars];
extern const TaJuceOglFontRect g_rectFONT_FontText22_Chars[TaJuceOglFontData::knNumChars];
extern const TaJuceOglFontRect g_rectFONT_FontText24_Chars[TaJuceOglFontData::knNumChars];
extern const TaJuceOglFontRect g_rectFONT_FontText28_Chars[TaJuceOglFontData::knNumChars];

extern const TaJuceOglFontData FONT_FontText10_Data;
extern const TaJuceOglFontData FONT_FontText11_Data;
extern const TaJuceOglFontData FONT_FontText12_Data;
extern const TaJuceOglFontData FONT_FontText14_Data;
extern const TaJuceOglFontData FONT_FontText18_Data;
extern const TaJuceOglFontData FONT_FontText20_Data;
extern const TaJuceOglFontData FONT_FontText22_Data;
extern const TaJuceOglFontData FONT_FontText24_Data;
extern const TaJuceOglFontData FONT_FontText28_Data;

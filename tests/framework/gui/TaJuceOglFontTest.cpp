// The generated glyph tables and atlases, and the font's measuring, word
// wrap, truncation and highlighting markup. Every expected width is read from
// the generated tables, so the tests hold for whatever the generator renders.

#include "framework/gui/TaJuceOglFont.h"
#include "framework/gui/TaJuceOglFontUser.h"
#include "framework/processor/TaJuceResources.h"

#include <gtest/gtest.h>

namespace
{
// Each row holds one generated font size: its record, its glyph rectangles, the atlas resource
// name and whether that atlas is embedded.
struct SizeTable
{
    int size;
    const TaJuceOglFontData* data;
    const TaJuceOglFontRect* rects;
    const char* resource;
    bool shipped;
};

// Sizes 10 to 18 are embedded and 20 to 28 are not. The tables for all nine sizes are still
// checked.
const SizeTable kSizes[] = {
    { 10, &FONT_FontText10_Data, g_rectFONT_FontText10_Chars, "FONT_FontText10_png", true },
    { 11, &FONT_FontText11_Data, g_rectFONT_FontText11_Chars, "FONT_FontText11_png", true },
    { 12, &FONT_FontText12_Data, g_rectFONT_FontText12_Chars, "FONT_FontText12_png", true },
    { 14, &FONT_FontText14_Data, g_rectFONT_FontText14_Chars, "FONT_FontText14_png", true },
    { 18, &FONT_FontText18_Data, g_rectFONT_FontText18_Chars, "FONT_FontText18_png", true },
    { 20, &FONT_FontText20_Data, g_rectFONT_FontText20_Chars, "FONT_FontText20_png", false },
    { 22, &FONT_FontText22_Data, g_rectFONT_FontText22_Chars, "FONT_FontText22_png", false },
    { 24, &FONT_FontText24_Data, g_rectFONT_FontText24_Chars, "FONT_FontText24_png", false },
    { 28, &FONT_FontText28_Data, g_rectFONT_FontText28_Chars, "FONT_FontText28_png", false },
};

const TaJuceOglFontRect& cell14(int code)
{
    // Tables start at code 10, so code c sits at index c - 10. For example, 'A' (65) is at index
    // 55. Callers must pass only codes from 10 to 2048.
    return g_rectFONT_FontText14_Chars[code - 10];
}

// Width of a text summed straight from the 14-pixel glyph table.
int tableWidth14(const juce::String& text)
{
    int w = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        // getAndAdvance decodes one whole code point per step, so a multibyte character is
        // measured once, not per byte.
        const auto& r = cell14((int) p.getAndAdvance());
        w += r.right - r.left;
    }
    return w;
}

bool hasGlyph(int code, int size)
{
    // These are the codes the tests expect to have a drawn glyph: the listed ranges, minus 96
    // between the first two, plus 149 only at size 18.
    return (code >= 32 && code <= 95) || (code >= 97 && code <= 126) || (code >= 161 && code <= 254)
        || (code >= 256 && code <= 591) || (code >= 1024 && code <= 1279) || (code == 149 && size == 18);
}

struct Font14 : TaJuceOglFont
{
    // Pointing at the 14-pixel record is all the setup measuring needs. A font without a record
    // measures everything as 0 (see noRecord below).
    Font14() { m_pFontData = &FONT_FontText14_Data; }
};
} // namespace

TEST(TaJuceOglFontTables, RecordsFollowTheirTablesAndCodeRanges)
{
    for (const auto& t : kSizes)
    {
        SCOPED_TRACE(t.size);
        const auto& d = *t.data;
        EXPECT_EQ(d.pRects, t.rects);
        EXPECT_EQ(d.firstChar, 10);
        EXPECT_EQ(d.lastChar, 2048);
        // Each record covers codes 10 to 2048 and is one pixel taller than its size, so size 14
        // gives 15.
        EXPECT_EQ(d.lineHeight, t.size + 1);
        for (int code = 0; code < 10; ++code)
            EXPECT_EQ(d.widths[code], 0);

        for (int code = 10; code <= 2048; ++code)
        {
            const auto& r = t.rects[code - 10];
            // The record's width array must agree with every rectangle, including zero-width ones.
            ASSERT_EQ(d.widths[code], r.right - r.left) << "code " << code;
            // Codes 1155 to 1161 get full-height cells but zero width. Every other drawn code, and
            // code 10, must have a positive width.
            const bool zeroWidthMark = code >= 1155 && code <= 1161;
            if (code == 10 || hasGlyph(code, t.size) || zeroWidthMark)
            {
                // Every cell is exactly one line high.
                ASSERT_EQ(r.bottom - r.top, d.lineHeight) << "code " << code;
                ASSERT_EQ(r.right - r.left > 0, ! zeroWidthMark) << "code " << code;
            }
            else
            {
                // A code with no glyph has an all-zero rectangle, which also gives it zero width.
                ASSERT_TRUE(r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) << "code " << code;
            }
        }
    }
}

TEST(TaJuceOglFontTables, AtlasesAreEmbeddedForTheShippedSizesOnly)
{
    for (const auto& t : kSizes)
    {
        SCOPED_TRACE(t.size);
        int size = -1;
        const char* bytes = BinaryData_getNamedResource(t.resource, size);
        if (! t.shipped)
        {
            // For a size that is not embedded, the lookup returns null and sets the size to 0.
            EXPECT_EQ(bytes, nullptr);
            EXPECT_EQ(size, 0);
            continue;
        }
        ASSERT_NE(bytes, nullptr);
        const auto atlas = juce::ImageFileFormat::loadFrom(bytes, (size_t) size);
        ASSERT_TRUE(atlas.isValid());
        EXPECT_EQ(atlas.getFormat(), juce::Image::ARGB);

        for (int code = 10; code <= 2048; ++code)
        {
            const auto& r = t.rects[code - 10];
            // Every rectangle, the all-zero ones too, must lie inside the atlas before pixels are
            // read from it.
            ASSERT_TRUE(r.right <= atlas.getWidth() && r.bottom <= atlas.getHeight()) << "code " << code;
        }
        // Glyphs are white on transparent: "A" has ink, and all of it is white
        // (JUCE keeps the pixels premultiplied: each channel is the alpha, up
        // to the loader's rounding).
        const juce::Image::BitmapData bitmap(atlas, juce::Image::BitmapData::readOnly);
        const auto& a = t.rects['A' - 10];
        int inked = 0;
        for (int y = a.top; y < a.bottom; ++y)
            for (int x = a.left; x < a.right; ++x)
            {
                const auto* pixel = reinterpret_cast<const juce::PixelARGB*>(bitmap.getPixelPointer(x, y));
                if (pixel->getAlpha() > 0)
                {
                    ++inked;
                    ASSERT_NEAR(pixel->getRed(), pixel->getAlpha(), 1);
                    ASSERT_NEAR(pixel->getGreen(), pixel->getAlpha(), 1);
                    ASSERT_NEAR(pixel->getBlue(), pixel->getAlpha(), 1);
                }
            }
        // More than four inked pixels in 'A' shows that the cell really points at a glyph.
        EXPECT_GT(inked, 4);
        // The space is blank.
        const auto& space = t.rects[' ' - 10];
        for (int y = space.top; y < space.bottom; ++y)
            for (int x = space.left; x < space.right; ++x)
                ASSERT_EQ(atlas.getPixelAt(x, y).getAlpha(), 0);
    }
}

TEST(TaJuceOglFontTables, ResourceLookupNeedsTheExactName)
{
    // The lookup matches only the exact name: a missing suffix, other capitals and a trailing
    // space all miss. Each miss resets size to 0.
    for (const char* name : { "", "FONT_FontText14", "font_fonttext14_png", "FONT_FontText14_png ", "Phase" })
    {
        int size = -1;
        EXPECT_EQ(BinaryData_getNamedResource(name, size), nullptr) << name;
        EXPECT_EQ(size, 0);
    }
    int size = -1;
    // A null name is a miss as well and still sets size to 0.
    EXPECT_EQ(BinaryData_getNamedResource(nullptr, size), nullptr);
    EXPECT_EQ(size, 0);
    for (const char* name : { "Phase_png", "Rename_icon_png" })
    {
        const char* bytes = BinaryData_getNamedResource(name, size);
        ASSERT_NE(bytes, nullptr) << name;
        EXPECT_TRUE(juce::ImageFileFormat::loadFrom(bytes, (size_t) size).isValid()) << name;
    }
}

TEST(TaJuceOglFont, MeasuresBySummingTableWidths)
{
    Font14 font;
    const int a = cell14('A').right - cell14('A').left;
    ASSERT_GT(a, 0);
    struct Case { juce::String text; int expected; };
    // Code 96 has no glyph, and 0x3042 lies past the table's end at 2048; both measure 0. The code
    // point above the table adds nothing, and the 'A' after it is still counted. The mixed UTF-8
    // line is checked against the table sum.
    const Case cases[] = {
        { "AA", 2 * a },
        { "", 0 },
        { "`", 0 },                                       // code 96 has no glyph
        { juce::String::charToString(0x3042), 0 },        // beyond the table
        { juce::String::charToString(0x1F600) + "A", a }, // outside the range, then A
        { juce::CharPointer_UTF8("Gr\xc3\xbc\xc3\x9f" "e \xd0\x96"), tableWidth14(juce::CharPointer_UTF8("Gr\xc3\xbc\xc3\x9f" "e \xd0\x96")) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(font.getStringWidth(c.text), c.expected) << c.text;

    TaJuceOglFont noRecord;
    EXPECT_EQ(noRecord.getStringWidth("AA"), 0);
}

TEST(TaJuceOglFont, WrapsAtSpacesAndNewlines)
{
    Font14 font;
    const int wide = 1000;
    const int ww = tableWidth14("w w");
    struct Case { juce::String text; int width; juce::StringArray lines; };
    // A width of exactly ww still fits "w w", while ww - 1 breaks it. "\n\n" keeps an empty line,
    // runs of spaces shrink to one and "\r" disappears. A word wider than the limit gets its own
    // line unsplit. Empty text gives no lines, yet "\nx" starts with an empty line.
    const Case cases[] = {
        { "w w\n\nw", wide, { "w w", "", "w" } },
        { "w w\n\nw", ww, { "w w", "", "w" } },
        { "w w\n\nw", ww - 1, { "w", "w", "", "w" } },
        { "a  b\r\nc", wide, { "a b", "c" } },                 // runs of spaces and \r vanish
        { "\nx", wide, { "", "x" } },
        { "a wwwwwwwwwwwwwwww b", tableWidth14("a b"), { "a", "wwwwwwwwwwwwwwww", "b" } }, // too wide: alone
        { "", wide, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(font.getWrappedLines(c.text, c.width), c.lines) << c.text.quoted() << " in " << c.width;
}

TEST(TaJuceOglFont, TruncatesWithDots)
{
    Font14 font;
    const juce::String text = "Corvane";
    const int full = tableWidth14(text);
    const int dots = tableWidth14("...");
    struct Case { int maxWidth; juce::String expected; };
    // Text that fits comes back whole. Below the width of "..." the result is empty. Otherwise the
    // longest prefix that fits with "..." is used: one pixel short of "Corva..." gives "Corv...".
    const Case cases[] = {
        { full, text },
        { full + 20, text },
        { dots - 1, "" },
        { dots, "..." },
        { tableWidth14("Corv..."), "Corv..." },
        { tableWidth14("Corva...") - 1, "Corv..." },
        { tableWidth14("C..."), "C..." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(font.getTruncuatedStringToFitWidth(text, c.maxWidth), c.expected) << c.maxWidth;
    // Empty text at zero width stays empty.
    EXPECT_EQ(font.getTruncuatedStringToFitWidth("", 0), "");
}

TEST(TaJuceOglFontUser, MarkupSetsTheHighlightMask)
{
    TaJuceOglFontUser user;
    // Setting the format does not switch highlighting on, so the markers pass through unchanged.
    user.setHighlightingFormat("#", juce::Colours::grey, juce::Colours::orange);
    EXPECT_FALSE(user.m_bHighlighting);
    EXPECT_EQ(user.parseFormattedText("TA#V#I#K"), "TA#V#I#K"); // off: unchanged

    user.m_bHighlighting = true;
    struct Case { juce::String source, shown; std::vector<bool> mask; };
    // Each "#" is dropped and marks only the character after it. So "TA#V#I#K" shows "TAVIK" with
    // the mask false, false, true, true, true: one entry per shown character.
    const Case cases[] = {
        { "TA#V#I#K", "TAVIK", { false, false, true, true, true } },
        { "#Align", "Align", { true, false, false, false, false } },
        { "plain", "plain", { false, false, false, false, false } },
        { "", "", {} },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(user.parseFormattedText(c.source), c.shown) << c.source;
        EXPECT_EQ(user.m_highlighting.mask, c.mask) << c.source;
    }
}

// Makes the GUI's embedded images from scratch: the bitmap-font atlases with
// their glyph tables (rendered from DejaVu Sans with FreeType) and the two
// small icons. The outputs are committed; rerun this after changing it:
//
//   build/tools/corvane_gui_resources <repo root>            writes the files
//   build/tools/corvane_gui_resources --verify <repo root>   exit 1 when any differs
//
// The output depends only on the font file and the library versions, so a
// rerun gives the same bytes.

#include <JuceHeader.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <map>
#include <vector>

namespace
{
constexpr int kFirstChar = 10;
constexpr int kLastChar = 2048;
constexpr int kNumChars = kLastChar - kFirstChar + 1;
constexpr int kAtlasWidth = 512;

const char* const kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Every size has a glyph table; only these have an atlas among the resources.
const int kAllSizes[] = { 10, 11, 12, 14, 18, 20, 22, 24, 28 };
const int kShippedSizes[] = { 10, 11, 12, 14, 18 };

struct Rect
{
    int left = 0, top = 0, right = 0, bottom = 0;
};

bool hasGlyph(int code, int size)
{
    if (code >= 32 && code <= 95) return true;
    if (code >= 97 && code <= 126) return true;
    if (code >= 161 && code <= 254) return true;
    if (code >= 256 && code <= 591) return true;
    if (code >= 1024 && code <= 1279) return true;
    return code == 149 && size == 18;
}

// Code 149 is the bullet of the old Windows code page; it draws U+2022.
FT_ULong unicodeFor(int code)
{
    return code == 149 ? 0x2022 : (FT_ULong) code;
}

// The Cyrillic combining marks take no room on the line.
bool isZeroWidth(int code)
{
    return code >= 1155 && code <= 1161;
}

struct Atlas
{
    std::vector<Rect> rects = std::vector<Rect>(kNumChars);
    std::vector<juce::uint8> alpha; // kAtlasWidth x height, one byte of coverage per pixel
    int height = 0;
};

struct Packer
{
    int lineHeight;
    int x = 1, y = 1;

    Rect place(int width)
    {
        if (x + width + 1 > kAtlasWidth)
        {
            x = 1;
            y += lineHeight + 1;
        }
        Rect r { x, y, x + width, y + lineHeight };
        x += width + (width > 0 ? 1 : 0);
        return r;
    }
};

int nextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v)
        p *= 2;
    return p;
}

// The font is scaled so that its ascent plus descent is the pixel size: every
// glyph then fits the line box of size + 1 pixels.
bool renderAtlas(FT_Face face, int size, Atlas& atlas, juce::String& error)
{
    FT_Size_RequestRec request {};
    request.type = FT_SIZE_REQUEST_TYPE_CELL;
    request.height = size * 64;
    if (FT_Request_Size(face, &request) != 0)
    {
        error = "cannot scale the font to " + juce::String(size) + " pixels";
        return false;
    }

    const int lineHeight = size + 1;
    const int baseline = juce::jlimit(1, lineHeight - 1, (int) ((face->size->metrics.ascender + 32) >> 6));

    struct Bitmap
    {
        int width = 0, rows = 0, left = 0, top = 0;
        std::vector<juce::uint8> pixels;
    };
    std::map<int, Bitmap> bitmaps;

    Packer packer { lineHeight };
    for (int code = kFirstChar; code <= kLastChar; ++code)
    {
        int advance = 0;
        if (code == 10)
        {
            // The line box: an empty cell whose height gives the line height.
            advance = (size * 4) / 5;
        }
        else if (isZeroWidth(code))
        {
            advance = 0;
        }
        else if (hasGlyph(code, size))
        {
            const FT_UInt index = FT_Get_Char_Index(face, unicodeFor(code));
            if (index == 0)
            {
                error = "the font has no glyph for code " + juce::String(code);
                return false;
            }
            if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0
                || FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            {
                error = "cannot render code " + juce::String(code);
                return false;
            }
            const FT_GlyphSlot slot = face->glyph;
            advance = (int) ((slot->advance.x + 32) >> 6);

            Bitmap b;
            b.width = (int) slot->bitmap.width;
            b.rows = (int) slot->bitmap.rows;
            b.left = slot->bitmap_left;
            b.top = slot->bitmap_top;
            b.pixels.resize((size_t) (b.width * b.rows));
            for (int row = 0; row < b.rows; ++row)
                for (int col = 0; col < b.width; ++col)
                    b.pixels[(size_t) (row * b.width + col)] = slot->bitmap.buffer[row * slot->bitmap.pitch + col];
            bitmaps[code] = std::move(b);
        }
        else
        {
            continue; // no glyph: the all-zero rectangle
        }
        atlas.rects[(size_t) (code - kFirstChar)] = packer.place(advance);
    }

    atlas.height = nextPowerOfTwo(packer.y + lineHeight + 1);
    atlas.alpha.assign((size_t) (kAtlasWidth * atlas.height), 0);

    // Each glyph is drawn into its own cell only: ink beyond the advance is cut
    // so that neighbouring cells never bleed into one another.
    for (const auto& [code, b] : bitmaps)
    {
        const Rect& cell = atlas.rects[(size_t) (code - kFirstChar)];
        for (int row = 0; row < b.rows; ++row)
        {
            const int y = cell.top + baseline - b.top + row;
            if (y < cell.top || y >= cell.bottom)
                continue;
            for (int col = 0; col < b.width; ++col)
            {
                const int x = cell.left + b.left + col;
                if (x < cell.left || x >= cell.right)
                    continue;
                auto& dst = atlas.alpha[(size_t) (y * kAtlasWidth + x)];
                dst = juce::jmax(dst, b.pixels[(size_t) (row * b.width + col)]);
            }
        }
    }
    return true;
}

// PNG chunks carry a CRC-32 of their type and data.
juce::uint32 crc32(const juce::uint8* data, size_t size, juce::uint32 crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
    {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void writeChunk(juce::MemoryOutputStream& out, const char* type, const juce::MemoryBlock& data)
{
    out.writeIntBigEndian((int) data.getSize());
    juce::MemoryBlock typed(type, 4);
    typed.append(data.getData(), data.getSize());
    out.write(typed.getData(), typed.getSize());
    out.writeIntBigEndian((int) crc32(static_cast<const juce::uint8*>(typed.getData()), typed.getSize()));
}

// A white image on transparent as an 8-bit RGBA PNG with straight (not
// premultiplied) alpha, so the file holds exactly white: JUCE's own writer
// would un-premultiply and round the colour.
juce::MemoryBlock whitePng(int width, int height, const std::vector<juce::uint8>& alpha)
{
    juce::MemoryOutputStream out;
    const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    out.write(signature, sizeof(signature));

    juce::MemoryOutputStream header;
    header.writeIntBigEndian(width);
    header.writeIntBigEndian(height);
    const juce::uint8 rest[] = { 8, 6, 0, 0, 0 }; // 8 bits, RGBA, deflate, no filter, no interlace
    header.write(rest, sizeof(rest));
    writeChunk(out, "IHDR", header.getMemoryBlock());

    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream zlib(compressed, 9);
        for (int y = 0; y < height; ++y)
        {
            zlib.writeByte(0); // filter: none
            for (int x = 0; x < width; ++x)
            {
                const auto a = alpha[(size_t) (y * width + x)];
                const juce::uint8 v = a > 0 ? 255 : 0;
                const juce::uint8 pixel[] = { v, v, v, a };
                zlib.write(pixel, sizeof(pixel));
            }
        }
    }
    writeChunk(out, "IDAT", compressed.getMemoryBlock());
    writeChunk(out, "IEND", {});
    return out.getMemoryBlock();
}

// Coverage of an image drawn in white with JUCE's software renderer.
std::vector<juce::uint8> alphaOf(const juce::Image& image)
{
    std::vector<juce::uint8> alpha((size_t) (image.getWidth() * image.getHeight()));
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            alpha[(size_t) (y * image.getWidth() + x)] = image.getPixelAt(x, y).getAlpha();
    return alpha;
}

// White on transparent, the coverage as alpha: text takes its colour from the
// current OpenGL colour when drawn.
juce::MemoryBlock atlasPng(const Atlas& atlas)
{
    return whitePng(kAtlasWidth, atlas.height, atlas.alpha);
}

juce::String tableSource(int size, const Atlas& atlas)
{
    const juce::String id = "FONT_FontText" + juce::String(size);
    juce::String s;
    s << "// Generated by tools/gui-resources/GuiResourceGenerator.cpp from DejaVu Sans; do not edit.\n"
      << "// Glyph rectangles of the " << size << "-pixel bitmap font, entry i for character code " << kFirstChar << " + i.\n\n"
      << "#include \"framework/gui/TaJuceOglFontData.h\"\n\n"
      << "constexpr TaJuceOglFontRect g_rect" << id << "_Chars[TaJuceOglFontData::knNumChars] = {\n";
    for (int i = 0; i < kNumChars; i += 4)
    {
        s << "   ";
        for (int j = i; j < juce::jmin(i + 4, kNumChars); ++j)
        {
            const Rect& r = atlas.rects[(size_t) j];
            s << " { " << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << " },";
        }
        s << "\n";
    }
    s << "};\n\n"
      << "constexpr TaJuceOglFontData " << id << "_Data = TaJuceOglFontData::fromRects(g_rect" << id << "_Chars);\n";
    return s;
}

// The polarity symbol: a circle crossed by a slash.
juce::MemoryBlock phaseIconPng()
{
    juce::Image image(juce::Image::ARGB, 16, 16, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.setColour(juce::Colours::white);
    g.drawEllipse(3.0f, 3.0f, 10.0f, 10.0f, 1.6f);
    g.drawLine(2.0f, 14.0f, 14.0f, 2.0f, 1.6f);
    return whitePng(image.getWidth(), image.getHeight(), alphaOf(image));
}

// A pencil pointing down to the left.
juce::MemoryBlock renameIconPng()
{
    juce::Image image(juce::Image::ARGB, 16, 16, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.setColour(juce::Colours::white);
    juce::Path body;
    body.startNewSubPath(10.5f, 2.5f);
    body.lineTo(13.5f, 5.5f);
    body.lineTo(5.5f, 13.5f);
    body.lineTo(2.5f, 13.5f);
    body.lineTo(2.5f, 10.5f);
    body.closeSubPath();
    g.strokePath(body, juce::PathStrokeType(1.4f));
    g.drawLine(8.5f, 4.5f, 11.5f, 7.5f, 1.4f);
    return whitePng(image.getWidth(), image.getHeight(), alphaOf(image));
}

struct Output
{
    juce::String relativePath;
    juce::MemoryBlock bytes;
};

bool generate(const juce::File& fontFile, std::vector<Output>& outputs, juce::String& error)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        error = "cannot start FreeType";
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontFile.getFullPathName().toRawUTF8(), 0, &face) != 0)
    {
        FT_Done_FreeType(library);
        error = "cannot open the font " + fontFile.getFullPathName();
        return false;
    }

    bool ok = true;
    for (const int size : kAllSizes)
    {
        Atlas atlas;
        if (! renderAtlas(face, size, atlas, error))
        {
            ok = false;
            break;
        }
        const auto table = tableSource(size, atlas);
        outputs.push_back({ "framework/gui/fonts/TaJuceOglFontTable" + juce::String(size) + ".cpp",
                            juce::MemoryBlock(table.toRawUTF8(), table.getNumBytesAsUTF8()) });
        if (std::find(std::begin(kShippedSizes), std::end(kShippedSizes), size) != std::end(kShippedSizes))
            outputs.push_back({ "resources/fonts/FONT_FontText" + juce::String(size) + ".png", atlasPng(atlas) });
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    outputs.push_back({ "resources/images/Phase.png", phaseIconPng() });
    outputs.push_back({ "resources/images/Rename_icon.png", renameIconPng() });
    return ok;
}
} // namespace

int main(int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add(argv[i]);

    const bool verify = args.contains("--verify");
    args.removeString("--verify");
    juce::File fontFile(kDefaultFontFile);
    const int fontArg = args.indexOf("--font");
    if (fontArg >= 0 && fontArg + 1 < args.size())
    {
        fontFile = juce::File(args[fontArg + 1]);
        args.removeRange(fontArg, 2);
    }
    if (args.size() != 1)
    {
        std::fprintf(stderr, "usage: corvane_gui_resources [--verify] [--font FILE.ttf] REPO_ROOT\n");
        return 2;
    }
    const juce::File root = juce::File::getCurrentWorkingDirectory().getChildFile(args[0]);

    std::vector<Output> outputs;
    juce::String error;
    if (! generate(fontFile, outputs, error))
    {
        std::fprintf(stderr, "corvane_gui_resources: %s\n", error.toRawUTF8());
        return 1;
    }

    int differing = 0;
    for (const auto& output : outputs)
    {
        const auto file = root.getChildFile(output.relativePath);
        if (verify)
        {
            juce::MemoryBlock existing;
            if (! file.loadFileAsData(existing) || existing != output.bytes)
            {
                std::fprintf(stderr, "differs: %s\n", output.relativePath.toRawUTF8());
                ++differing;
            }
        }
        else if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData(output.bytes.getData(), output.bytes.getSize()))
        {
            std::fprintf(stderr, "cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
    }
    if (verify)
        std::printf("%d of %d generated files differ\n", differing, (int) outputs.size());
    return differing == 0 ? 0 : 1;
}

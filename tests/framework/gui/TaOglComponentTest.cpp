// The canvas's state cache and the drawing primitives, seen through a
// recorder that stands in for OpenGL: which calls reach OpenGL, and with
// which geometry. No window or context is needed.

#include "framework/gui/TaJuceOglFontUser.h"
#include "framework/gui/TaOglChildComponent.h"
#include "framework/gui/TaOglComponentTexture.h"
#include "support/ControlTestFixture.h"

#include <gtest/gtest.h>

using namespace juce::gl;

namespace
{
struct Drawn : TaOglChildComponent
{
    // Counts its renders and can run a hook, which lets tests see when and how often the canvas
    // draws it.
    explicit Drawn(const juce::String& name = "drawn") : TaOglChildComponent(name) {}
    std::function<void()> onRender;
    int renders = 0;
    void render(int) override
    {
        ++renders;
        if (onRender)
            onRender();
    }
};

struct CanvasTest : ControlTestFixture
{
    Drawn user;

    void SetUp() override
    {
        ControlTestFixture::SetUp();
        // The base SetUp runs first, so the editor exists when user is attached to it.
        user.setEditor(&editor);
    }

    // Formats a number the same way juce::String does, so expected strings match the recorded
    // calls.
    static std::string num(double v) { return juce::String(v).toStdString(); }
};

juce::Image solidImage(int w, int h, juce::Colour colour)
{
    // The image is not cleared when made; clear fills every pixel with the colour instead.
    juce::Image image(juce::Image::ARGB, w, h, false);
    image.clear(image.getBounds(), colour);
    return image;
}
} // namespace

TEST_F(CanvasTest, EqualRequestsReachOpenGlOnce)
{
    user.glColour(juce::Colours::orange);
    user.oglStateApply();
    user.glColour(juce::Colours::orange);
    user.oglStateApply();
    user.glSetFlag(GL_SCISSOR_TEST, true);
    user.oglStateApply();
    user.glSetFlag(GL_SCISSOR_TEST, true);
    user.oglStateApply();
    user.glSetFlag(GL_DEPTH_TEST, true); // not a cached flag: ignored
    user.oglStateApply();

    // Only two calls reach OpenGL: the orange colour (RGBA 255 165 0 255) and the scissor enable.
    // The repeats equal the cache.
    EXPECT_EQ(gl.calls, (std::vector<std::string> { "color 255 165 0 255", "enable " + num(GL_SCISSOR_TEST) }));
}

TEST_F(CanvasTest, InvalidatedCacheIssuesEveryCallOnce)
{
    // After invalidating, the cache knows nothing, so one apply sends every piece of state. A
    // second apply then finds everything current and sends nothing.
    canvas.oglStateInvalidate();
    canvas.oglStateApply();
    EXPECT_EQ(gl.calls.size(), 7u); // colour, three flags, blend factors, two widths
    gl.calls.clear();
    canvas.oglStateApply();
    EXPECT_TRUE(gl.calls.empty());
}

// Example: line width 3 is sent as 3. Widths of 0 and −2 are stored back as 1, and line width 1 is
// sent.
TEST_F(CanvasTest, WidthsOfZeroOrLessBecomeOne)
{
    canvas.m_oglStateRequested.lineWidth = 3.0f;
    canvas.oglStateApply();
    canvas.m_oglStateRequested.lineWidth = 0.0f;
    canvas.m_oglStateRequested.pointSize = -2.0f;
    canvas.oglStateApply();
    EXPECT_EQ(gl.named("lineWidth"), (std::vector<std::string> { "lineWidth 3", "lineWidth 1" }));
    EXPECT_EQ(canvas.m_oglStateRequested.lineWidth, 1.0f);
    EXPECT_EQ(canvas.m_oglStateRequested.pointSize, 1.0f);
}

// The first apply sends the straight colour. Once the source factor is GL_ONE, the colour is sent
// premultiplied: 255 × 128 / 255 gives 128 for each channel.
TEST_F(CanvasTest, PremultipliedBlendingSendsAPremultipliedColour)
{
    // Textures that JUCE keeps premultiplied blend with GL_ONE; the colour
    // that tints them must then be premultiplied as well.
    canvas.m_oglStateRequested.colour = juce::Colour((juce::uint8) 255, 255, 255, (juce::uint8) 128);
    canvas.oglStateApply();
    canvas.m_oglStateRequested.blendSource = GL_ONE;
    canvas.oglStateApply();
    EXPECT_EQ(gl.named("color"), (std::vector<std::string> { "color 255 255 255 128", "color 128 128 128 128" }));
}

// Rectangles are recorded as corners. {5,6,10,4} becomes 5 6 15 10. The outline of {0,0,10,5} is
// four 1-pixel strips: top, bottom (y 4..5), left, and right (x 9..10).
TEST_F(CanvasTest, RectanglesAndOutlines)
{
    user.glFillRect({ 5, 6, 10, 4 }, juce::Colours::red);
    user.glRectOutline({ 0, 0, 10, 5 });
    EXPECT_EQ(gl.named("rect"), (std::vector<std::string> { "rect 5 6 15 10", "rect 0 0 10 1", "rect 0 4 10 5",
                                                            "rect 0 0 1 5", "rect 9 0 10 5" }));
    // A single colour call: the outline uses the red already cached from the fill.
    EXPECT_EQ(gl.named("color"), (std::vector<std::string> { "color 255 0 0 255" }));
}

TEST_F(CanvasTest, NineSliceKeepsCornersAndStretchesTheRest)
{
    TaOglComponentTexture texture;
    texture.setImage(solidImage(30, 30, juce::Colours::white));
    user.gl9Quad(texture, 10, 10, { 0, 0, 100, 50 });

    const auto v = gl.vertices();
    // Nine quads of four vertices each.
    ASSERT_EQ(v.size(), 36u);
    // Nine quads, column by column, each column top to bottom; each quad
    // runs top left, top right, bottom right, bottom left.
    const float xs[] = { 0, 10, 90, 100 };
    // A 100 × 50 box with 10-pixel corners gives edges at 0, 10, 100 − 10 = 90 and 100 across, and
    // 0, 10, 40 and 50 down.
    const float ys[] = { 0, 10, 40, 50 };
    for (int col = 0, q = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row, ++q)
        {
            SCOPED_TRACE(q);
            EXPECT_EQ(v[(size_t) (q * 4 + 0)], juce::Point<float>(xs[col], ys[row]));
            EXPECT_EQ(v[(size_t) (q * 4 + 1)], juce::Point<float>(xs[col + 1], ys[row]));
            EXPECT_EQ(v[(size_t) (q * 4 + 2)], juce::Point<float>(xs[col + 1], ys[row + 1]));
            EXPECT_EQ(v[(size_t) (q * 4 + 3)], juce::Point<float>(xs[col], ys[row + 1]));
        }
    EXPECT_EQ(xs[2] - xs[1], 80.0f); // middle column
    EXPECT_EQ(ys[2] - ys[1], 30.0f); // middle row

    // The corners show the image's corners at their own size: a third of it.
    const auto tex = gl.named("texCoord");
    EXPECT_EQ(tex[0], "texCoord 0 0");
    // The corner's far edge sits at 10 / 30 of the image in texture coordinates.
    EXPECT_EQ(tex[1], "texCoord " + num(10.0f / 30.0f) + " 0");
    EXPECT_EQ(tex[2], "texCoord " + num(10.0f / 30.0f) + " " + num(10.0f / 30.0f));
    // All nine quads share one GL_QUADS begin.
    EXPECT_EQ(gl.named("begin"), (std::vector<std::string> { "begin " + num(GL_QUADS) }));
}

TEST_F(CanvasTest, EllipseStartsAtTheTopAndTurnsClockwise)
{
    // A 40 × 20 box centred at (20,10), drawn from angle 0 to pi.
    user.glFillEllipse({ 0, 0, 40, 20 }, juce::Colours::yellow, juce::Colours::black, 0.0f, juce::MathConstants<float>::pi);
    const auto v = gl.vertices();
    ASSERT_GE(v.size(), 34u); // centre, 32 steps of pi/32 at most, the end
    // A fan: the centre comes first, then the rim. The rim runs from the top (20,0) to the bottom
    // (20,20).
    EXPECT_EQ(v.front(), juce::Point<float>(20, 10));
    EXPECT_NEAR(v[1].x, 20.0f, 1e-4f);
    EXPECT_NEAR(v[1].y, 0.0f, 1e-4f);   // top
    EXPECT_NEAR(v.back().x, 20.0f, 1e-3f);
    EXPECT_NEAR(v.back().y, 20.0f, 1e-3f); // bottom
    // Every rim vertex lies at x ≥ 20, so the sweep from top to bottom passes through the right
    // half: clockwise on screen.
    for (size_t i = 1; i < v.size(); ++i)
        EXPECT_GE(v[i].x, 20.0f - 1e-3f); // the right half only
    // The centre in its colour, then the edge colour for the rim.
    EXPECT_EQ(gl.named("color"), (std::vector<std::string> { "color 255 255 0 255", "color 0 0 0 255" }));
}

TEST_F(CanvasTest, ChildrenDrawInTheirParentsCoordinates)
{
    Drawn parent("parent"), child("child"), grandchild("grandchild");
    parent.setBounds(10, 20, 100, 100);
    parent.setVisible(true);
    child.setBounds(3, 4, 50, 50);
    grandchild.setBounds(1, 1, 10, 10);
    parent.addAndMakeVisible(child);
    child.addAndMakeVisible(grandchild);
    for (auto* d : { &parent, &child, &grandchild })
        d->setEditor(&editor);

    parent.renderOuter(0);
    // Each level pushes its own offset (10 20, then 3 4, then 1 1). The offsets stack, so the
    // grandchild draws at (14,25) in canvas coordinates.
    EXPECT_EQ(gl.named("translate"), (std::vector<std::string> { "translate 10 20 0", "translate 3 4 0", "translate 1 1 0" }));
    // Pushes and pops must pair up, so the matrix stack is left as it was found.
    EXPECT_EQ(gl.named("pushMatrix").size(), gl.named("popMatrix").size());
    EXPECT_EQ(grandchild.renders, 1);

    // An invisible component hides its whole subtree.
    child.setVisible(false);
    parent.renderOuter(0);
    // The parent renders again, but the hidden child and the grandchild stay at one render each.
    EXPECT_EQ(parent.renders, 2);
    EXPECT_EQ(child.renders, 1);
    EXPECT_EQ(grandchild.renders, 1);

    // The canvas does not draw a component it never attached.
    Drawn loose;
    // loose was never given an editor, so renderOuter draws nothing.
    loose.renderOuter(0);
    EXPECT_EQ(loose.renders, 0);
    EXPECT_EQ(loose.getTypeName(), "TYPE NAME NOT SET");
}

TEST_F(CanvasTest, TexturesUploadOnlyForADifferentImage)
{
    TaOglComponentTexture texture;
    const auto image = solidImage(4, 4, juce::Colours::white);
    texture.setImage(image);
    // Clearing the flag by hand lets the test see whether setImage sets it again.
    texture.m_bNeedsUpload = false;
    texture.setImage(image);
    EXPECT_FALSE(texture.m_bNeedsUpload);
    // A separate image with the same pixels still counts as different and is marked for upload.
    texture.setImage(solidImage(4, 4, juce::Colours::white));
    EXPECT_TRUE(texture.m_bNeedsUpload);

    texture.m_bNeedsUpload = false;
    // An unknown resource name leaves the flag and the name unchanged.
    texture.setFromResource("no such resource");
    EXPECT_FALSE(texture.m_bNeedsUpload);
    EXPECT_EQ(texture.m_strName, "");
    texture.setFromResource("Phase_png");
    EXPECT_TRUE(texture.m_bNeedsUpload);
    EXPECT_EQ(texture.m_strName, "Phase_png");
    EXPECT_EQ(texture.m_image.getWidth(), 16);
}

TEST(ColourInterpolation, ClampsAndTruncates)
{
    struct Case { float t; juce::Colour expected; };
    const Case cases[] = {
        { 0.5f, juce::Colour((juce::uint8) 127, 127, 127, (juce::uint8) 255) },
        { -1.0f, juce::Colours::black },
        { 0.0f, juce::Colours::black },
        { 1.0f, juce::Colours::white },
        { 2.0f, juce::Colours::white },
    };
    for (const auto& c : cases)
        EXPECT_EQ(interpolatedWith_TA(juce::Colours::black, juce::Colours::white, c.t), c.expected) << c.t;
    // Alpha is interpolated too: 255 × 0.25 = 63.75 gives 63 for every channel.
    EXPECT_EQ(interpolatedWith_TA(juce::Colours::transparentBlack, juce::Colours::white, 0.25f),
              juce::Colour((juce::uint8) 63, 63, 63, (juce::uint8) 63));
}

//==============================================================================
// Text through the canvas's fonts.

namespace
{
struct TextUser : TaJuceOglFontUser, Drawn
{
    int fontChanges = 0;
    // Counts fontChanged calls, to show how often the font in use changes.
    void fontChanged() override { ++fontChanges; }
};

int width14(const juce::String& text)
{
    int w = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        w += FONT_FontText14_Data.widths[p.getAndAdvance()];
    return w;
}
} // namespace

TEST_F(CanvasTest, StringsAreAlignedInTheirBox)
{
    auto& font = *canvas.m_pFont14;
    const juce::String text = "TAVIK";
    const int w = width14(text);
    const int line = FONT_FontText14_Data.lineHeight;
    struct Case { TaJuceOglFont::EAlignment align; juce::Rectangle<int> box; juce::String measure; int x; int y; };
    const Case cases[] = {
        { TaJuceOglFont::eAlignLeft, { 7, 10, 101, 30 }, {}, 7, 10 + (30 - line) / 2 },
        { TaJuceOglFont::eAlignRight, { 7, 10, 101, 30 }, {}, 7 + 101 - w, 10 + (30 - line) / 2 },
        { TaJuceOglFont::eAlignCentre, { 7, 10, 101, 30 }, {}, 7 + (101 - w) / 2, 10 + (30 - line) / 2 },
        { TaJuceOglFont::eAlignCentre, { 0, 0, 101, 4 }, "TAVIKTAVIK", (101 - 2 * w) / 2, (4 - line) / 2 }, // low box: above it
    };
    for (const auto& c : cases)
    {
        gl.calls.clear();
        font.glDrawString(c.box, text, c.align, c.measure);
        const auto v = gl.vertices();
        ASSERT_EQ(v.size(), 4u * (size_t) text.length());
        EXPECT_EQ(v.front(), juce::Point<float>((float) c.x, (float) c.y)) << c.align;
        EXPECT_EQ(v.back().x, (float) (c.x + w));
        // In the glyph quads, the second vertex lies one line height below the first.
        EXPECT_EQ(v[1].y - v[0].y, (float) line);
    }
}

TEST_F(CanvasTest, HighlightedCharactersTakeTheHighlightColour)
{
    TextUser text;
    text.setEditor(&editor);
    text.m_bHighlighting = true;
    text.setHighlightingFormat("#", juce::Colours::grey, juce::Colours::orange);
    // Parsing strips the '#' marks and returns the plain text.
    const auto shown = text.parseFormattedText("TA#V#I#K");
    ASSERT_EQ(shown, "TAVIK");

    auto h = text.m_highlighting;
    // The mask has 4 entries, so the fifth character, K, falls outside it and is drawn grey.
    h.mask.resize(4); // shorter than the text: the rest in the normal colour
    text.drawHightlightedStringInRect(shown, { 0, 0, 200, 20 }, h);

    const auto grey = "color 128 128 128 255";
    const auto orange = "color 255 165 0 255";
    const std::vector<std::string> perCharacter { grey, grey, orange, orange, grey };
    // Each character's quad follows the colour it is drawn in.
    std::vector<std::string> colourBeforeQuad;
    std::string current;
    int vertexIndex = 0;
    // Tracks the last colour call. Every fourth vertex starts a new quad, so each character is
    // paired with the colour in effect when its quad starts.
    for (const auto& c : gl.calls)
    {
        if (c.rfind("color", 0) == 0)
            current = c;
        else if (c.rfind("vertex", 0) == 0 && vertexIndex++ % 4 == 0)
            colourBeforeQuad.push_back(current);
    }
    EXPECT_EQ(colourBeforeQuad, perCharacter);
}

TEST_F(CanvasTest, ATextUserWithoutAFontTakesTheFourteenPixelFont)
{
    TextUser text;
    text.setEditor(&editor);
    text.drawStringInRect("abc", { 0, 0, 100, 20 }, nullptr);
    // The first draw without a font takes the canvas's 14-pixel font. It stores the font in both
    // fields and reports one change.
    EXPECT_EQ(text.m_pFont, canvas.m_pFont14.get());
    EXPECT_EQ(text.m_pFontInUse.load(), canvas.m_pFont14.get());
    EXPECT_EQ(text.fontChanges, 1);
    // Drawing again with the same font must not report another change.
    text.drawStringInRect("abc", { 0, 0, 100, 20 }, nullptr);
    EXPECT_EQ(text.fontChanges, 1);

    // An empty text draws nothing at all.
    gl.calls.clear();
    text.drawStringInRect("", { 0, 0, 100, 20 }, nullptr);
    EXPECT_TRUE(gl.named("vertex").empty());
}

TEST_F(CanvasTest, MultilineTextDrawsOneLineBelowTheOther)
{
    auto& font = *canvas.m_pFont14;
    // Three lines ("w w", an empty line, "w") in a box at y 5 that is 100 high. Bottom alignment
    // gives a first line at 5 + 100 − 3 × line.
    const int line = FONT_FontText14_Data.lineHeight;
    struct Case { TaJuceOglFont::EVerticalAlignment valign; int firstY; };
    const Case cases[] = {
        { TaJuceOglFont::eVAlignTop, 5 },
        { TaJuceOglFont::eVAlignCentre, 5 + (100 - 3 * line) / 2 },
        { TaJuceOglFont::eVAlignBottom, 5 + 100 - 3 * line },
    };
    for (const auto& c : cases)
    {
        gl.calls.clear();
        font.glDrawMultilineString({ 0, 5, 300, 100 }, "w w\n\nw", juce::Colours::white, TaJuceOglFont::eAlignLeft, c.valign);
        const auto v = gl.vertices();
        // The space in "w w" is drawn as a quad, so there are four characters and sixteen
        // vertices.
        ASSERT_EQ(v.size(), 4u * 4u); // "w w" and "w": four characters, the empty line draws none
        EXPECT_EQ(v.front().y, (float) c.firstY) << c.valign;
        // The last vertex belongs to the third line, two line heights below the first, because the
        // empty line still takes its height.
        EXPECT_EQ(v.back().y, (float) (c.firstY + 2 * line)) << c.valign; // third line, top edge
    }
}

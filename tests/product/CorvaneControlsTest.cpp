// The product's own controls and colours: the delay readout and its typed
// text, the activity dot, the reference radio, the logo, the labels and the
// group selector, drawn on an editor without a display.

#include "framework/processor/TaJuceObserverLevelMeter.h"
#include "product/CorvaneDragControl.h"
#include "product/CorvaneHollowRoundButton.h"
#include "product/CorvaneLabel.h"
#include "product/CorvanePalette.h"
#include "product/CorvaneSelectorControl.h"
#include "product/ReceivingAudioIcon.h"
#include "product/TavikCorvaneLogo.h"
#include "support/ControlTestFixture.h"
#include "support/ManualFadeClock.h"
#include "support/SyntheticMouse.h"

namespace
{
// Keeps what a control hands to its text drawing.
template <typename Control>
struct TextSpy : Control
{
    // Holds every string the control passes to drawString, in order; each test clears it before a
    // render, so it then holds just that frame's text.
    juce::StringArray drawn;
    // Records the text, then hands it to the base class, so the control still draws as it would
    // without the spy.
    void drawString(const juce::String& text, juce::Colour* colour) override
    {
        drawn.add(text);
        Control::drawString(text, colour);
    }
};

// Formats a colour as "color r g b a" so it can be compared as a string with the colours that
// fans() collects from the recorded calls.
std::string rgba(juce::Colour c)
{
    return "color " + std::to_string(c.getRed()) + " " + std::to_string(c.getGreen()) + " "
         + std::to_string(c.getBlue()) + " " + std::to_string(c.getAlpha());
}

// The centre (first vertex) of every triangle fan drawn, with its colour.
struct Fan
{
    juce::Point<float> centre;
    std::string colour;
};

// Walks the recorded calls in order, keeping the latest colour call; after a "begin 6", the next
// vertex call is taken as that fan's centre and paired with the colour current at that moment.
std::vector<Fan> fans(const RecordingOglFunctions& gl)
{
    std::vector<Fan> out;
    std::string colour;
    bool inFan = false;
    for (const auto& c : gl.calls)
    {
        if (c.rfind("color ", 0) == 0)
            colour = c;
        else if (c == "begin 6") // GL_TRIANGLE_FAN
            inFan = true;
        else if (inFan && c.rfind("vertex ", 0) == 0)
        {
            // Splits on spaces: token 0 is "vertex", tokens 1 and 2 are x and y, so "vertex 4 4"
            // gives the centre (4, 4).
            const auto t = juce::StringArray::fromTokens(juce::String(c), " ", "");
            out.push_back({ { t[1].getFloatValue(), t[2].getFloatValue() }, colour });
            // Only the first vertex of each fan is kept; the rest are skipped until the next
            // begin.
            inFan = false;
        }
    }
    return out;
}

using ProductControlsTest = ControlTestFixture;
} // namespace

TEST(CorvanePaletteTest, ColoursAndTheirDerivedShades)
{
    struct Case { const juce::Colour& colour; juce::uint32 argb; const char* name; };
    const Case cases[] = {
        { textCol, 0xffffffff, "textCol" },         { textColDarker, 0xffd4d4d4, "textColDarker" },
        { offCol, 0xff555555, "offCol" },           { onCol, 0xfff76514, "onCol" },
        { offHoverCol, 0xff858585, "offHoverCol" }, { onHoverCol, 0xfff99157, "onHoverCol" },
        { noColour, 0x00000000, "noColour" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.colour.getARGB(), c.argb) << c.name;
}

TEST_F(ProductControlsTest, TheDelayReadoutShowsWholeSamples)
{
    TextSpy<CorvaneDragControl> delay;
    editor.addAndMakeVisible(&delay);
    delay.setBounds(0, 0, 43, 24);
    struct Case { float value; const char* text; };
    // The value is normalised over 240000 samples, so 480/240000 reads "480" and 0.5 reads
    // "120000".
    const Case cases[] = { { 1.0f, "240000" }, { 0.0f, "0" }, { 480.0f / 240000.0f, "480" }, { 0.5f, "120000" } };
    for (const auto& c : cases)
    {
        delay.drawn.clear();
        delay.setValue(c.value, false);
        delay.render(0);
        EXPECT_EQ(delay.drawn, juce::StringArray(c.text)) << c.value;
    }
    delay.drawn.clear();
    // At zero width, render draws no text at all.
    delay.setSize(0, 24);
    delay.render(0);
    EXPECT_TRUE(delay.drawn.isEmpty());
}

TEST_F(ProductControlsTest, TypedDelaysBecomeWholeSamplesWithinTheRange)
{
    CorvaneDragControl delay;
    editor.addAndMakeVisible(&delay);
    delay.setTextConversionFn(&convertStringToParam_Delay);
    struct Case { const char* typed; int samples; };
    const Case cases[] = {
        { "480", 480 }, { "abc", 0 }, { "12.7", 12 }, { "  42 samples", 42 }, { "-5", 0 }, { "300000", 240000 },
    };
    for (const auto& c : cases)
    {
        // Resets to 0.5 first, so each case's result cannot be left over from the previous case.
        delay.setValue(0.5f, false);
        delay.releaseModalTextEditor(c.typed);
        // Converts back by multiplying by 240000 and rounding, so "12.7" shows as truncated to 12,
        // "-5" as clamped to 0, "300000" as clamped to 240000, and non-numeric text as 0.
        EXPECT_EQ((int) std::lround(delay.getValue() * 240000.0f), c.samples) << c.typed;
    }
}

TEST_F(ProductControlsTest, TheActivityDotTurnsFromGreyToOrangeWithTheLevel)
{
    ReceivingAudioIcon icon;
    editor.addAndMakeVisible(&icon);
    icon.setBounds(0, 0, 8, 8);
    EXPECT_EQ(icon.getName(), "Audio Icon");

    // With no source set, render makes no GL calls at all.
    icon.render(0); // no meter: nothing
    EXPECT_TRUE(gl.calls.empty());

    struct Case { float peak; juce::Colour expected; const char* what; };
    const Case cases[] = {
        { 0.0f, offCol, "silence" },
        { 0.001f, offCol, "-60 dB" },
        { 0.1f, juce::Colour::fromRGB(206, 97, 36), "-20 dB: a quarter of the way to grey" },
        { 1.0f, onCol, "full scale" },
    };
    for (const auto& c : cases)
    {
        // A fresh meter for each case, with no fall-back, so the held peak is exactly the sample
        // written below.
        juce::ReferenceCountedObjectPtr<TaJuceObserverLevelMeter> meter(new TaJuceObserverLevelMeter(0));
        meter->setFallRateDbPerSecond(TaJuceObserverLevelMeter::kfNoFallBack);
        juce::AudioBuffer<float> block(1, 64);
        block.clear();
        // One sample at the peak value in an otherwise silent block is the whole input for that
        // case.
        block.setSample(0, 10, c.peak);
        meter->observeBlock(block);
        icon.setSource(meter.get());
        canvas.oglStateInvalidate(); // every frame's colour reaches OpenGL
        gl.calls.clear();
        icon.render(0);
        const auto drawn = fans(gl);
        ASSERT_EQ(drawn.size(), 1u) << c.what;
        EXPECT_EQ(drawn[0].colour, rgba(c.expected)) << c.what;
        // The dot is centred in the 8×8 bounds.
        EXPECT_EQ(drawn[0].centre, juce::Point<float>(4.0f, 4.0f)) << c.what;
    }
}

TEST_F(ProductControlsTest, TheReferenceRadioIsARingOrADotAndFadesToItsHoverColour)
{
    // Fades advance only when this clock is advanced: 50 ms lands halfway through the hover fade
    // (the 0.5 mix) and 100 ms completes it.
    ManualFadeClock clock;
    CorvaneHollowRoundButton radio("Reference", offCol, onCol);
    editor.addAndMakeVisible(&radio);
    radio.setBounds(0, 0, 24, 24);

    // Without a context no texture is drawn: the colour a frame asks for is
    // the one the canvas would tint the shape with.
    const auto colourDrawn = [&] {
        radio.render(0);
        return rgba(canvas.m_oglStateRequested.colour);
    };

    // A frame binds (and so attaches) only the texture it draws.
    EXPECT_EQ(colourDrawn(), rgba(offCol));
    // At value 0, only the ring texture is bound; the dot's editor pointer stays null until a
    // frame draws the dot.
    EXPECT_NE(radio.m_texRing.m_pEditor, nullptr);
    EXPECT_EQ(radio.m_texDot.m_pEditor, nullptr);
    radio.setValue(1.0f, false);
    colourDrawn();
    EXPECT_NE(radio.m_texDot.m_pEditor, nullptr);

    // The shapes: the dot is filled in the middle, the ring is not.
    EXPECT_GT(radio.m_texDot.m_image.getPixelAt(12, 12).getAlpha(), 200);
    EXPECT_EQ(radio.m_texRing.m_image.getPixelAt(12, 12).getAlpha(), 0);
    EXPECT_GT(radio.m_texRing.m_image.getPixelAt(12, 1).getAlpha(), 0);

    radio.mouseEnter(syntheticMouseEvent(radio, { 12, 12 }));
    // Entering alone changes nothing until the clock moves.
    EXPECT_EQ(colourDrawn(), rgba(offCol));
    clock.advance(50);
    EXPECT_EQ(colourDrawn(), rgba(interpolatedWith_TA(offCol, onCol, 0.5f)));
    clock.advance(50);
    EXPECT_EQ(colourDrawn(), rgba(onCol));
    radio.mouseExit(syntheticMouseEvent(radio, { 30, 30 }));
    // A frame is drawn after the exit before the clock moves; 100 ms later the colour is offCol
    // again.
    colourDrawn();
    clock.advance(100);
    EXPECT_EQ(colourDrawn(), rgba(offCol));
}

TEST_F(ProductControlsTest, TheLogoHighlightsTheMakersLettersAndDrawsThreeDots)
{
    TextSpy<TavikCorvaneLogo> logo;
    EXPECT_EQ(logo.getName(), "TAVIK Corvane Logo");
    editor.addAndMakeVisible(&logo);
    logo.setBounds(0, 0, 200, 32);
    logo.render(0);

    ASSERT_EQ(logo.drawn.size(), 1);
    EXPECT_EQ(logo.parseFormattedText(logo.drawn[0]), "TAVIK Audio         Corvane");
    const std::vector<bool> accents(logo.m_highlighting.mask.begin(), logo.m_highlighting.mask.begin() + 6);
    EXPECT_EQ(accents, (std::vector<bool> { false, false, true, true, true, false }));
    EXPECT_EQ(logo.m_highlighting.highlightColour, onCol);
    EXPECT_EQ(logo.m_highlighting.normalColour, textCol);
    EXPECT_EQ(logo.m_pFont, canvas.m_pFont14.get());

    const auto dots = fans(gl);
    ASSERT_EQ(dots.size(), 3u);
    // The outer dots are a fixed grey and the middle one is onCol.
    const auto grey = rgba(juce::Colour::fromRGB(182, 182, 182));
    const std::string colours[] = { grey, rgba(onCol), grey };
    // In the middle of the blanks between the names, as this font draws them.
    auto& font = *canvas.m_pFont14;
    // The text is centred in the 200-pixel width; the run of nine blanks begins right after "TAVIK
    // Audio".
    const int textLeft = (200 - font.getStringWidth("TAVIK Audio         Corvane")) / 2;
    const float runLeft = (float) (textLeft + font.getStringWidth("TAVIK Audio"));
    const float runRight = runLeft + (float) font.getStringWidth("         ");
    // Outer dots are centred on the blank run within 1 pixel; treating each dot as reaching 3
    // pixels from its centre, they stay at least 2 pixels inside the run.
    EXPECT_NEAR((dots[0].centre.x + dots[2].centre.x) / 2.0f, (runLeft + runRight) / 2.0f, 1.0f);
    EXPECT_GE(dots[0].centre.x - 3.0f, runLeft + 2.0f);
    EXPECT_LE(dots[2].centre.x + 3.0f, runRight - 2.0f);
    for (int i = 0; i < 3; ++i)
    {
        // y 16 is the middle of the 32-pixel height, and the centres are 8 pixels apart.
        EXPECT_EQ(dots[(size_t) i].centre.y, 16.0f) << i;
        EXPECT_EQ(dots[(size_t) i].centre.x - dots[0].centre.x, 8.0f * (float) i) << i;
        EXPECT_EQ(dots[(size_t) i].colour, colours[i]) << i;
    }
}

TEST_F(ProductControlsTest, ALabelIsAFixedCaptionOnAnInvisibleBody)
{
    CorvaneLabel label;
    label.init(&editor, "Polarity");
    EXPECT_EQ(label.m_pEditor, &editor);
    // init sets the same 43×24 size that the delay readout uses.
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(0, 0, 43, 24));
    EXPECT_EQ(label.m_pFont, canvas.m_pFont12.get());
    EXPECT_FALSE(label.m_bNoHoverEffects);
    // Covers all four image states by casting 0 to 3 to EImage.
    for (int state = 0; state < 4; ++state)
    {
        const auto s = (TaJuceControlWithHelpers::EImage) state;
        EXPECT_EQ(label.getText(s), "Polarity") << state;
        EXPECT_EQ(label.getButtonColour(s), noColour) << state;
        EXPECT_EQ(label.m_colText[state], textCol) << state;
    }
}

TEST_F(ProductControlsTest, TheGroupSelectorPromptsOnlyWhileItsListIsOpen)
{
    CorvaneSelectorControl selector;
    editor.addAndMakeVisible(&selector);
    selector.setBounds(10, 10, 120, 20);
    // The font is assigned by hand here, so the selector uses the canvas's 12-point font.
    selector.m_pFont = canvas.m_pFont12.get();
    selector.setOptions({ "Group 1", "Group 2" }, 0);
    // Selects the second option through its value rather than its index.
    selector.setValue(selector.getOptionValue(1), false);

    EXPECT_EQ(selector.getCurrentDisplayText(), "Group 2");
    selector.openDropDownMenu();
    // While the list is open, the prompt replaces the chosen name.
    EXPECT_EQ(selector.getCurrentDisplayText(), "    Assign to...");
    // Clicking the popup background closes the list, and the chosen name shows again.
    syntheticClick(selector.m_btnPopupBackground);
    EXPECT_FALSE(selector.m_bMenuOpen.load());
    EXPECT_EQ(selector.getCurrentDisplayText(), "Group 2");
}

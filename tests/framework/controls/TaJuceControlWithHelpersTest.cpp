// The colour fader, the image slots, the hover glow and the text of a control.

#include "framework/controls/TaJuceControlWithHelpers.h"
#include "support/ControlTestFixture.h"
#include "support/ManualFadeClock.h"

#include <thread>

namespace
{
struct HelpersTest : ControlTestFixture
{
    ManualFadeClock clock;
};

// Counts updateDisplay calls, so the test can see how many image slots changed.
struct CountingControl : TaJuceControlWithHelpers
{
    CountingControl() : TaJuceControlWithHelpers("counting") {}
    void updateDisplay() override { ++updates; }
    int updates = 0;
};

// A solid, fully covered image in one colour, 4 by 4 unless another size is given.
juce::Image solid(juce::Colour colour, int w = 4, int h = 4)
{
    juce::Image image(juce::Image::ARGB, w, h, false);
    image.clear(image.getBounds(), colour);
    return image;
}
} // namespace

TEST_F(HelpersTest, AFadeIsHalfWayAtHalfItsSpan)
{
    TaJuceColourFader fader(juce::Colours::white);
    fader.setColour(juce::Colours::black, 100);
    // A fade starts with no time passed on the clock, so it still shows the old colour.
    EXPECT_EQ(fader.getColour(), juce::Colours::white);
    clock.advance(50);
    EXPECT_EQ(fader.getColour(), juce::Colours::white.interpolatedWith(juce::Colours::black, 0.5f));
    clock.advance(50);
    EXPECT_EQ(fader.getColour(), juce::Colours::black);
    // Once the span is over, the colour stays at the target.
    clock.advance(500);
    EXPECT_EQ(fader.getColour(), juce::Colours::black);
}

TEST_F(HelpersTest, AskingAgainForTheTargetRestartsOnlyALongerFade)
{
    struct Case { int span; bool restarts; };
    // With 60 ms of the fade left: asking again with 60 or 100 ms keeps the running 100 ms fade,
    // while asking with 50 ms restarts it with that span from the colour on screen.
    const Case cases[] = { { 60, false }, { 100, false }, { 50, true } };
    for (const auto& c : cases)
    {
        TaJuceColourFader fader(juce::Colours::black);
        fader.setColour(juce::Colours::red, 100);
        clock.advance(40); // 60 ms left
        const auto shown = fader.getColour();
        fader.setColour(juce::Colours::red, c.span);
        EXPECT_EQ(fader.m_nFadeMs, c.restarts ? c.span : 100) << c.span;
        EXPECT_EQ(fader.getColour(), shown) << "a fade starts from the colour on screen";
        // Advances by whatever remains, the new span or the old fade's 60 ms, after which red must
        // be shown.
        clock.advance(c.restarts ? c.span : 60);
        EXPECT_EQ(fader.getColour(), juce::Colours::red);
    }
}

TEST_F(HelpersTest, AFaderSetOnOneThreadAndReadOnAnotherStaysWhole)
{
    TaJuceColourFader fader(juce::Colours::black);
    std::atomic<bool> stop { false };
    std::thread reader([&] {
        while (! stop)
        {
            const auto c = fader.getColour();
            // Every colour shown lies on the way between the two targets.
            EXPECT_EQ(c.getRed(), c.getGreen());
        }
    });
    // The colour flips between black and white 20000 times, advancing 7 ms each time, while the
    // reader thread checks every colour it reads. Any shade between black and white has equal red
    // and green, so a colour made of parts from different states would fail that check.
    for (int i = 0; i < 20000; ++i)
    {
        fader.setColour(i % 2 ? juce::Colours::white : juce::Colours::black, 100);
        clock.advance(7);
    }
    stop = true;
    reader.join();
}

TEST_F(HelpersTest, ImageSlotsFallBackToTheOffImage)
{
    CountingControl control;
    const auto red = solid(juce::Colours::red), green = solid(juce::Colours::green);
    control.setImage(&red, TaJuceControlWithHelpers::eImageAll);
    // eImageAll fills the four slots, each with its own display update.
    EXPECT_EQ(control.updates, 4);
    // Slot 5 is outside the slots, so this call changes nothing and causes no update.
    control.setImage(&green, (TaJuceControlWithHelpers::EImage) 5);
    EXPECT_EQ(control.updates, 4);
    for (const auto& image : control.m_images)
        EXPECT_EQ(image, red);

    TaJuceControlWithHelpers fallback("fallback");
    fallback.setCurrentImage(TaJuceControlWithHelpers::eImageOn); // nothing anywhere: unchanged
    EXPECT_FALSE(fallback.m_texMain.m_image.isValid());
    fallback.setImage(&red, TaJuceControlWithHelpers::eImageOff);
    // The on slot is empty, so setting it as current falls back to the off image.
    fallback.setCurrentImage(TaJuceControlWithHelpers::eImageOn);
    EXPECT_EQ(fallback.m_texMain.m_image, red);

    // A strip: top half off, bottom half on.
    juce::Image strip(juce::Image::ARGB, 4, 8, true);
    strip.clear({ 0, 0, 4, 4 }, juce::Colours::red);
    strip.clear({ 0, 4, 4, 4 }, juce::Colours::blue);
    // Splits the strip into halves: the top goes to the off slot and the bottom to the on slot,
    // each 4 pixels high.
    fallback.setImagesFromTwoImageStrip(&strip, TaJuceControlWithHelpers::eImageOff, TaJuceControlWithHelpers::eImageOn);
    EXPECT_EQ(fallback.m_images[1].getPixelAt(0, 0), juce::Colours::blue);
    EXPECT_EQ(fallback.m_images[0].getHeight(), 4);
}

TEST_F(HelpersTest, TheGlowRisesAndFallsInTenFrames)
{
    TaJuceControlWithHelpers control("glow");
    control.setEditor(&editor);
    const auto glowImage = solid(juce::Colours::white);
    control.m_texGlow1.setImage(glowImage);
    // The glow texture and rectangle must be set, or there is nothing to draw.
    control.m_rectGlow = { 0, 0, 4, 4 };

    control.mouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0,
                                        &control, &control, juce::Time(), {}, juce::Time(), 1, false));
    int frames = 0;
    // Each drawHoverGlow call steps the level, and it takes ten calls to reach 1. The 100-call
    // limit stops the loop if the glow never rises.
    while (control.m_fGlowLevel < 1.0f && frames < 100)
    {
        control.drawHoverGlow(true);
        ++frames;
    }
    EXPECT_EQ(frames, 10);

    // Making the control read-only before the exit does not stop the glow from falling.
    control.setReadOnly(true);
    control.mouseExit(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0,
                                       &control, &control, juce::Time(), {}, juce::Time(), 1, false));
    frames = 0;
    while (control.m_fGlowLevel > 0.0f && frames < 100)
    {
        control.drawHoverGlow(true);
        ++frames;
    }
    // The fall may take 10 or 11 calls.
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 11);

    // A read-only control starts no glow.
    control.mouseEnter(juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0, 0,
                                        &control, &control, juce::Time(), {}, juce::Time(), 1, false));
    // Entering a read-only control does not start the glow rising.
    EXPECT_FALSE(control.m_bGlowRising);
}

TEST_F(HelpersTest, DisabledTextIsDrawnAtHalfAlpha)
{
    struct Case { bool enabled, readOnly, fade; int alpha; };
    // Text is drawn at half alpha (128) when the control is disabled, or when it is read-only with
    // fading on. It is drawn at 255 otherwise.
    const Case cases[] = {
        { true, false, true, 255 },
        { false, false, true, 128 },
        { true, true, true, 128 },
        { true, true, false, 255 },
    };
    for (const auto& c : cases)
    {
        TaJuceControlWithHelpers control("text");
        control.setEditor(&editor);
        control.setSize(100, 20);
        control.setEnabled(c.enabled);
        control.m_bFadeWhenReadOnly = c.fade;
        control.setReadOnly(c.readOnly);
        juce::Colour white(juce::Colours::white);
        // The colour is passed by pointer. The font then draws with the last requested GL colour,
        // which is what the check reads.
        control.drawString("Text", &white);
        // The text's colour is what the font draws with: the last request.
        EXPECT_EQ(canvas.m_oglStateRequested.colour.getAlpha(), c.alpha) << c.enabled << c.readOnly << c.fade;
    }

    TaJuceControlWithHelpers narrow("narrow");
    narrow.setSize(15, 20);
    // A width of 15 with the text inset leaves a text rectangle of width 0.
    narrow.m_bTextInset = true;
    EXPECT_EQ(narrow.getTextRect().getWidth(), 0);
}

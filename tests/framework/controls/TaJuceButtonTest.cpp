// Buttons: what a click stores for each kind, the resizable button's mesh and
// the rounded button's shared body image and tint.

#include "framework/controls/TaJuceButton.h"
#include "support/ControlTestFixture.h"
#include "support/ManualFadeClock.h"
#include "support/SyntheticMouse.h"

using namespace juce::gl;
using namespace CorvaneParam;

namespace
{
// Adds a manual clock, so colour fades move only when the test advances it.
struct ButtonTest : ControlTestFixture
{
    ManualFadeClock clock;
};

// Records each URL it is asked to open instead of opening it.
struct UrlButton : TaJuceButton
{
    UrlButton() : TaJuceButton("link") {}
    void openUrl(const juce::String& url) override { opened.add(url); }
    juce::StringArray opened;
};
} // namespace

TEST_F(ButtonTest, EachKindOfButtonStoresItsValues)
{
    struct Case
    {
        const char* what;
        int valueWhenOn;
        bool toggleBack;
        int cycleFirst, cycleLast;
        float start;
        std::vector<float> afterClicks;
        bool onAtEnd;
    };
    // Each row sets the four mode fields, a start value and the value expected after each click.
    // For example, the cycle row starts at 0.001, then goes to 0.002, wraps to 0.0, and ends at
    // 0.001 showing the on image.
    const Case cases[] = {
        { "toggle", -1, false, 0, 0, 0.0f, { 1.0f, 0.0f }, false },
        { "any non-zero value counts as on", -1, false, 0, 0, 0.4f, { 0.0f }, false },
        { "fixed value 3", 3, false, 0, 0, 0.0f, { 0.003f, 0.003f }, true },
        { "fixed value beyond 1000 never shows on", 1500, false, 0, 0, 0.0f, { 1.0f }, false },
        { "toggle back", 3, true, 0, 0, 0.0f, { 0.003f, 0.0f }, false },
        { "toggle back from 0", 0, true, 0, 0, 0.0f, { 0.001f, 0.0f }, true },
        { "cycle 0..2 wraps", -1, false, 0, 2, 0.001f, { 0.002f, 0.0f, 0.001f }, true },
    };
    for (const auto& c : cases)
    {
        TaJuceButton button(c.what);
        button.setSize(20, 20);
        button.m_nValueWhenOn = c.valueWhenOn;
        button.m_bToggleBack = c.toggleBack;
        button.m_nCycleFirst = c.cycleFirst;
        button.m_nCycleLast = c.cycleLast;
        // `false` stores the start value without notifying, so it does not count as a click.
        button.setValue(c.start, false);
        for (size_t i = 0; i < c.afterClicks.size(); ++i)
        {
            syntheticClick(button);
            // A 1e-6 tolerance, because the expected values are thousandths that a float cannot
            // store exactly.
            EXPECT_NEAR(button.getValue(), c.afterClicks[i], 1e-6) << c.what << ", click " << i + 1;
        }
        // Whether the on image is current after the last click must match the row's onAtEnd.
        EXPECT_EQ(button.getCurrentImageNum() == TaJuceControlWithHelpers::eImageOn, c.onAtEnd) << c.what;
    }
}

TEST_F(ButtonTest, AMomentaryButtonSendsOneThenZeroInOneEdit)
{
    TaJuceButton button("Align");
    button.setSize(20, 20);
    button.m_bMomentary = true;
    ListenerSpy spy;
    button.addListener(&spy);
    syntheticClick(button);
    // A single click of a momentary button gives one edit that holds both values: a start, 1, then
    // 0, and an end.
    EXPECT_EQ(spy.events, (std::vector<std::string> { "start", "value 1.000", "value 0.000", "end" }));
}

TEST_F(ButtonTest, ABoundClickIsOneUndoStepNamedAfterTheButton)
{
    TaJuceButton button("Bypass Button");
    button.setSize(20, 20);
    // Binding makes the click go through the processor, which records an undo step.
    button.setHardWiredParam(Bypass, &editor);
    syntheticClick(button);
    EXPECT_FLOAT_EQ(value(Bypass), 1.0f);
    EXPECT_EQ(processor.getUndoDescription(), "Bypass Button");
    // Ctrl-click goes back to the default.
    syntheticClick(button, juce::ModifierKeys::ctrlModifier);
    // After the Ctrl-click, the parameter must be back at its default.
    EXPECT_FLOAT_EQ(value(Bypass), processor.getParam(Bypass).defaultValue);
}

TEST_F(ButtonTest, AReadOnlyButtonIgnoresClicksButStillOpensItsLink)
{
    UrlButton button;
    button.setSize(20, 20);
    button.m_strUrl = "http://127.0.0.1/manual";
    // Read-only is set after the URL, to show that the link survives it.
    button.setReadOnly(true);
    syntheticClick(button);
    // The value is untouched, yet the link was opened once.
    EXPECT_FLOAT_EQ(button.getValue(), 0.0f);
    EXPECT_EQ(button.opened, juce::StringArray("http://127.0.0.1/manual"));
}

TEST_F(ButtonTest, AResizableButtonDrawsNineQuadsOnceItHasASize)
{
    TaJuceScalableButton button("scalable");
    // The editor is needed before render() can issue GL calls.
    button.setEditor(&editor);
    // With no size yet, the off mesh has no quads.
    EXPECT_EQ(button.getImageInfo(TaJuceControlWithHelpers::eImageOff)->quads.size(), 0); // 0 x 0: empty meshes
    const juce::Image image(juce::Image::ARGB, 12, 12, true);
    button.setImage(&image, TaJuceControlWithHelpers::eImageAll);
    button.setSize(40, 20);
    button.setButtonColour(juce::Colours::orange, TaJuceControlWithHelpers::eImageOff);

    // Clears the recorded GL calls, so that only this render's calls remain.
    gl.calls.clear();
    button.render(0);
    const auto vertices = gl.vertices();
    // A 3 by 3 grid of quads with four vertices each gives 36 vertices.
    ASSERT_EQ(vertices.size(), 36u); // nine quads
    // Corners keep the 4-pixel insets; the mesh spans the whole button.
    EXPECT_EQ(vertices[0], juce::Point<float>(0, 0));
    // The first quad runs from x 0 to x 4, so the corners keep their 4-pixel insets.
    EXPECT_EQ(vertices[1], juce::Point<float>(4, 0));
    // The last quad's bottom edge runs from x 36 to x 40 at y 20, which is the bottom-right
    // corner.
    EXPECT_EQ(vertices[35], juce::Point<float>(36, 20));
    EXPECT_EQ(vertices[34], juce::Point<float>(40, 20));
    // The orange off colour reaches GL as 255 165 0 255.
    EXPECT_FALSE(gl.named("color 255 165 0 255").empty());
    // The mesh went back to its slot after the frame.
    EXPECT_EQ(button.m_publishedMeshes[0].load(), button.getImageInfo(TaJuceControlWithHelpers::eImageOff).get());
}

TEST_F(ButtonTest, AResizableButtonColoursItsMeshFromAGradient)
{
    TaJuceScalableButton button("gradient");
    const juce::Image image(juce::Image::ARGB, 12, 12, true);
    button.setImage(&image, TaJuceControlWithHelpers::eImageAll);
    // A height of 100 makes the 0.5 stop fall at y 50.
    button.setSize(40, 100);
    auto& gradient = button.m_gradients[0];
    gradient.m_colourStops.add({ 0.0f, juce::Colours::red });
    gradient.m_colourStops.add({ 0.5f, juce::Colours::green });
    gradient.m_colourStops.add({ 1.0f, juce::Colours::blue });
    button.m_bUseGradient[0] = true;
    button.m_bGradientAtCorners[0] = false;
    // Rebuilds the off mesh now, because the gradient fields were written directly.
    button.updateImageInfo(TaJuceControlWithHelpers::eImageOff);

    const auto mesh = button.getImageInfo(TaJuceControlWithHelpers::eImageOff);
    // The extra row line at y 50 splits the middle row, which gives 4 rows of 3 quads, 12 in all.
    EXPECT_EQ(mesh->quads.size(), 12); // one more row line, at the 0.5 stop
    bool sawMiddle = false;
    for (const auto& q : mesh->quads)
        for (const auto& v : q.vertices)
        {
            // Every vertex on the stop line must carry the middle stop's colour, and every vertex
            // on the top edge must carry the first stop's.
            if (v.y == 50.0f)
            {
                EXPECT_EQ(v.colour, juce::Colours::green);
                sawMiddle = true;
            }
            if (v.y == 0.0f)
            {
                EXPECT_EQ(v.colour, juce::Colours::red);
            }
        }
    EXPECT_TRUE(sawMiddle);
}

TEST_F(ButtonTest, RoundedButtonsShareTheirBodyAndTintIt)
{
    // Body images are shared per pair of arguments, so asking again returns the same pointer.
    auto* body = TaJuceRoundedButton::getImage(5, 0);
    EXPECT_EQ(body, TaJuceRoundedButton::getImage(5, 0));
    EXPECT_EQ(body, TaJuceRoundedButton::getImage(5, 17)); // styles outside 0..15 count as 0
    EXPECT_NE(body, TaJuceRoundedButton::getImage(5, 1));
    // Size 5 gives a body 10 pixels wide.
    EXPECT_EQ(body->getWidth(), 10);
    // The corner is transparent, the middle opaque white: a shape to tint.
    EXPECT_LT(body->getPixelAt(0, 0).getAlpha(), 64);
    EXPECT_EQ(body->getPixelAt(5, 5), juce::Colours::white);
    // Square left corners for style 1.
    EXPECT_EQ(TaJuceRoundedButton::getImage(5, 1)->getPixelAt(0, 0).getAlpha(), 255);

    struct Case { juce::Colour fill; const char* caption; };
    // The caption colour follows the fill: black on the light fill, white on the dark one.
    const Case cases[] = {
        { juce::Colour((juce::uint8) 247, 101, 20), "color 0 0 0 255" },   // light: black caption
        { juce::Colour((juce::uint8) 85, 85, 85), "color 255 255 255 255" } // dark: white caption
    };
    for (const auto& c : cases)
    {
        TaJuceRoundedButton button("rounded", 5, 0);
        button.setEditor(&editor);
        button.setSize(60, 20);
        button.setText("Align", TaJuceControlWithHelpers::eImageAll);
        // The same colour is given for the first two colour arguments, so the check does not
        // depend on which of them is in use.
        button.setButtonColour(c.fill, c.fill, false);
        gl.calls.clear();
        button.render(0);
        // The button's body texture holds the shared image from getImage(5, 0).
        EXPECT_EQ(button.m_texBody.m_image, *body);
        const auto colours = gl.named("color ");
        ASSERT_GE(colours.size(), 2u);
        // The fill colour formatted the way the GL recorder names colour calls.
        const auto fill = "color " + std::to_string(c.fill.getRed()) + " " + std::to_string(c.fill.getGreen()) + " "
                          + std::to_string(c.fill.getBlue()) + " 255";
        EXPECT_NE(std::find(colours.begin(), colours.end(), fill), colours.end());
        EXPECT_NE(std::find(colours.begin(), colours.end(), c.caption), colours.end()) << c.caption;
    }
}

TEST_F(ButtonTest, ARoundedButtonFadesToItsHoverColour)
{
    TaJuceRoundedButton button("rounded", 4, 0);
    // Black is the starting fill and grey is the colour the fade below reaches on hover.
    button.setButtonColour(juce::Colours::black, juce::Colours::white, juce::Colours::grey, juce::Colours::white);
    EXPECT_EQ(button.m_faderFill.getColour(), juce::Colours::black);
    button.mouseEnter(syntheticMouseEvent(button, {}));
    // The fade begins when the colour is updated after the mouse enters.
    button.updateButtonColour(false);
    // 50 ms into the fade gives the halfway colour. After a further 50 ms the fade has reached
    // grey, which puts its span at 100 ms.
    clock.advance(50);
    EXPECT_EQ(button.m_faderFill.getColour(), juce::Colours::black.interpolatedWith(juce::Colours::grey, 0.5f));
    clock.advance(50);
    EXPECT_EQ(button.m_faderFill.getColour(), juce::Colours::grey);
}

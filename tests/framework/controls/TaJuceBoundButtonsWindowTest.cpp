// A row of real controls bound to a processor's parameters, in a window under
// Xvfb: clicks go through the X server (the X test extension), the bound
// parameters change with undo steps named after the controls, and a frame
// read back shows the controls' colours.

#include "framework/controls/TaJuceButton.h"
#include "framework/controls/TaJuceGradient.h"
#include "framework/controls/TaJuceModalBackground.h"
#include "product/CorvaneProcessor.h"
#include "support/EditorWindowFixture.h"
#include "support/FrameGrabber.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

using namespace CorvaneParam;

namespace
{
// Reference colours for the frame checks. SetUp gives these same colours to the panel and the
// buttons, so a pixel close to one of them shows which state a control is drawn in.
const juce::Colour kOff((juce::uint8) 85, 85, 85), kOn((juce::uint8) 247, 101, 20), kPanel((juce::uint8) 0, 0, 96);

// The fixture opens a 300 by 80 editor window. Members are built in declaration order, so the
// grabber, the input and the controls all exist before SetUp styles and adds them.
struct BoundButtonsWindowTest : EditorWindowFixture
{
    BoundButtonsWindowTest() : EditorWindowFixture(300, 80) {}

    // Reads back drawn frames of the editor. SetUp waits on it before any test runs, and the tests
    // compare pixels of what it grabs.
    FrameGrabber grabber { editor };
    XTestInput input;

    // A solid panel that fills the whole window, so a pixel away from the buttons, such as (5, 5),
    // should read as kPanel.
    TaJuceGradient panel { "panel" };
    TaJuceButton bypass { "Bypass Button" };
    // Takes the same two numbers that TaJuceRoundedButton::getImage takes. The button test shows
    // that the second one is a style in 0..15.
    TaJuceRoundedButton polarity { "Polarity L", 6, 0 };
    TaJuceScalableButton polarityR { "Polarity R" };

    void SetUp() override
    {
        // The three buttons sit in a row at x 10, 90 and 170, each 60 wide and 30 tall at y 20.
        // Their centres are therefore at window x 40, 120 and 200 with y 35, which are the points
        // the frame checks sample.
        panel.setSolidColour(kPanel);
        panel.setBounds(0, 0, 300, 80);
        bypass.setBounds(10, 20, 60, 30);
        polarity.setBounds(90, 20, 60, 30);
        polarityR.setBounds(170, 20, 60, 30);

        // The off and on colours are set per image slot, so the drawn colour follows the button's
        // current image.
        bypass.setButtonColour(kOff, TaJuceControlWithHelpers::eImageOff);
        bypass.setButtonColour(kOn, TaJuceControlWithHelpers::eImageOn);
        polarity.setButtonColour(kOff, kOn, true);
        // A plain white 12 by 12 image gives the resizable button something to draw, so that the
        // off and on colours set just after it decide the pixels.
        const juce::Image white = [] {
            juce::Image image(juce::Image::ARGB, 12, 12, true);
            image.clear(image.getBounds(), juce::Colours::white);
            return image;
        }();
        polarityR.setImage(&white, TaJuceControlWithHelpers::eImageAll);
        polarityR.setButtonColour(kOff, TaJuceControlWithHelpers::eImageOff);
        polarityR.setButtonColour(kOn, TaJuceControlWithHelpers::eImageOn);

        // All four drawn controls are added to the editor, the panel first and then the buttons.
        for (auto* drawn : std::initializer_list<TaOglChildComponent*> { &panel, &bypass, &polarity, &polarityR })
            editor.addAndMakeVisible(drawn);
        // Each binding makes a click write the named parameter through the editor. The checks
        // below expect one undo step per click, named after the control.
        bypass.setHardWiredParam(Bypass, &editor);
        polarity.setHardWiredParam(PolarityL, &editor);
        polarityR.setHardWiredParam(PolarityR, &editor);

        // The window is placed on the desktop and shown. Clicks are aimed through onScreen, which
        // reads screen bounds, so they follow wherever the window lands.
        editor.setTopLeftPosition(40, 40);
        editor.addToDesktop(0);
        editor.setVisible(true);
        // Waiting for three drawn frames makes the first grab in each test read a finished
        // picture. The ASSERT ends the test here if no frames arrive.
        ASSERT_TRUE(grabber.waitFrames(3));
    }

    // The centre of a control in screen coordinates, because XTest input is given in screen
    // positions.
    juce::Point<int> onScreen(juce::Component& c) { return c.getScreenBounds().getCentre(); }
    // Reads the parameter's stored value straight from the processor, not from the control.
    float value(int index) { return processor.getParam(index).value; }
};
} // namespace

TEST_F(BoundButtonsWindowTest, ClicksChangeTheBoundParametersAndTheFrameShowsThem)
{
    // Without the extension no click can be sent, so the test stops here rather than time out on
    // every wait below.
    ASSERT_TRUE(input.isAvailable()) << "the X server has no XTEST";

    // Before any click, all three buttons should show their off colour over the panel.
    auto frame = grabber.grab();
    EXPECT_TRUE(coloursNear(frame.at(5, 5), kPanel));
    EXPECT_TRUE(coloursNear(frame.at(40, 35), kOff));
    EXPECT_TRUE(coloursNear(frame.at(120, 35), kOff));
    EXPECT_TRUE(coloursNear(frame.at(200, 35), kOff));

    // A click passes through the X server and arrives later, so each result is polled for up to
    // 3000 ms instead of being read at once.
    input.click(onScreen(bypass));
    ASSERT_TRUE(FrameGrabber::waitUntil([&] { return value(Bypass) == 1.0f; }, 3000));
    EXPECT_EQ(processor.getUndoDescription(), "Bypass Button");

    input.click(onScreen(polarity));
    ASSERT_TRUE(FrameGrabber::waitUntil([&] { return value(PolarityL) == 1.0f; }, 3000));
    EXPECT_EQ(processor.getUndoDescription(), "Polarity L");

    input.click(onScreen(polarityR));
    ASSERT_TRUE(FrameGrabber::waitUntil([&] { return value(PolarityR) == 1.0f; }, 3000));
    EXPECT_EQ(processor.getUndoDescription(), "Polarity R");

    // The parameters are written back to the controls, and the frame shows
    // them on (the rounded button fades: wait for it to settle).
    processor.setParamsChanged(true);
    // The predicate is never true, so this is a plain 300 ms wait during which events and drawing
    // keep running. It lets the written-back values reach the controls.
    FrameGrabber::waitUntil([] { return false; }, 300);
    input.moveTo({ 5, 5 }); // off every control: no hover colours
    // A second pause, so the pointer move has taken effect before the frame is grabbed.
    FrameGrabber::waitUntil([] { return false; }, 300);
    frame = grabber.grab();
    EXPECT_TRUE(coloursNear(frame.at(40, 35), kOn));
    // The rounded button gets a tolerance of 4 because its colour fades toward the target.
    EXPECT_TRUE(coloursNear(frame.at(120, 35), kOn, 4));
    EXPECT_TRUE(coloursNear(frame.at(200, 35), kOn));
    EXPECT_TRUE(coloursNear(frame.at(5, 5), kPanel));

    // Undo goes back step by step, and the controls follow.
    processor.undo();
    // Undo changes the processor value at once. The control only catches up later, so its value is
    // polled in the next line.
    EXPECT_FLOAT_EQ(value(PolarityR), 0.0f);
    ASSERT_TRUE(FrameGrabber::waitUntil([&] { return polarityR.getValue() == 0.0f; }, 3000));
}

TEST_F(BoundButtonsWindowTest, CtrlClickResetsAndTheReadOnlyCoverBlocksClicks)
{
    ASSERT_TRUE(input.isAvailable());
    // The first click sets bypass to 1, so the Ctrl-click that follows has a changed value to
    // reset.
    input.click(onScreen(bypass));
    ASSERT_TRUE(FrameGrabber::waitUntil([&] { return value(Bypass) == 1.0f; }, 3000));
    // A Ctrl-click returns the parameter to its default instead of toggling it.
    input.click(onScreen(bypass), XTestInput::control);
    ASSERT_TRUE(FrameGrabber::waitUntil([&] { return value(Bypass) == processor.getParam(Bypass).defaultValue; }, 3000));

    // While the plug-in is read-only the cover takes every click.
    processor.enterModalState();
    // The editor's disabling cover appears only after modal state is entered, so the test waits
    // until it is visible before clicking. Without this wait the click could race the cover.
    ASSERT_TRUE(FrameGrabber::waitUntil([&] { return editor.m_btnScreenDisablePlugin.isVisible(); }, 3000));
    const float before = value(PolarityL);
    input.click(onScreen(polarity));
    // A click that should change nothing gives no condition to poll for. A fixed 200 ms wait gives
    // it time to arrive before the value is compared.
    FrameGrabber::waitUntil([] { return false; }, 200);
    EXPECT_EQ(value(PolarityL), before);
    // Leaving modal state returns the processor to the state it started in.
    processor.exitModalState();
}

TEST_F(BoundButtonsWindowTest, TheModalBackgroundDarkensTheWindow)
{
    // The modal background's darkening layer is sized to the whole editor. Its backdrop is set to
    // x 100..200, y 10..70, which covers the middle button.
    TaJuceModalBackground modal;
    modal.m_btnDarken.setBounds(editor.getLocalBounds());
    modal.m_btnBackdrop.setBounds(100, 10, 100, 60);
    modal.setActive(&editor, true);
    const auto frame = grabber.grab();
    // Black at half alpha over the panel, and the grey backdrop nearly opaque.
    EXPECT_TRUE(coloursNear(frame.at(5, 5), kPanel.interpolatedWith(juce::Colours::black, 128.0f / 255.0f), 3));
    // Expected colour under the dark layer: the panel blended 128/255 of the way toward black.
    const auto darkened = kPanel.interpolatedWith(juce::Colours::black, 128.0f / 255.0f);
    // The point (150, 15) lies inside the backdrop. Its expected colour is the darkened panel
    // blended 240/255 of the way toward the grey, with a tolerance of 3.
    EXPECT_TRUE(coloursNear(frame.at(150, 15), darkened.interpolatedWith(juce::Colour((juce::uint8) 64, 64, 64), 240.0f / 255.0f), 3));
    // After switching the background off, its two layers are removed from the editor's GL
    // component inside changeComponentTree, before `modal` goes out of scope.
    modal.setActive(&editor, false);
    editor.changeComponentTree([&] {
        editor.m_oglComponent.removeChildComponent(&modal.m_btnDarken);
        editor.m_oglComponent.removeChildComponent(&modal.m_btnBackdrop);
    });
}

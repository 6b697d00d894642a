// The drag control: steps, range, wrap, limits, fine drags, the wheel, the
// film strip and typing, through direct mouse calls on an editor without a
// display.

#include "framework/controls/TaJuceDragControl.h"
#include "product/CorvaneParameters.h"
#include "support/CapturingLogger.h"
#include "support/ControlTestFixture.h"
#include "support/SyntheticMouse.h"

namespace
{
// Each test gets a 40 x 40 drag control at (10, 10) on the fixture's editor; mouse events are
// built and delivered by hand.
struct DragControlTest : ControlTestFixture
{
    TaJuceDragControl drag { "drag" };

    void SetUp() override
    {
        // The base SetUp runs first, so the editor exists before the control is added to it.
        ControlTestFixture::SetUp();
        editor.addAndMakeVisible(&drag);
        drag.setBounds(10, 10, 40, 40);
    }

    // Presses at from and drags to each point in turn, then releases.
    void dragThrough(std::initializer_list<juce::Point<int>> points, juce::ModifierKeys mods = {})
    {
        // Every gesture starts at the control's centre, in its own coordinates.
        const juce::Point<int> from(20, 20);
        drag.mouseDown(syntheticMouseEvent(drag, from, mods));
        for (auto p : points)
            drag.mouseDrag(syntheticDragEvent(drag, from, p, mods));
        // The release comes back at the press point and is sent as a drag event.
        drag.mouseUp(syntheticDragEvent(drag, from, from, mods));
    }

    void stepped(int steps, bool wrap)
    {
        // Discrete mode with the given number of steps; wrap decides whether passing one end jumps
        // to the other.
        drag.m_bContinuous = false;
        drag.m_nNumSteps = steps;
        drag.m_bWrap = wrap;
    }
};

float tenthOfNumber(const juce::String& text)
{
    // "abc" is mapped to 0 explicitly; any other text gives its number divided by ten, so "2"
    // gives 0.2.
    return text == "abc" ? 0.0f : text.getFloatValue() / 10.0f;
}
} // namespace

TEST_F(DragControlTest, RangeWrapAndStopsAtTheEndsOfASteppedControl)
{
    stepped(5, false);
    // Five steps are expected to span 0.004: four steps of 0.001 each.
    EXPECT_FLOAT_EQ(drag.getRange(), 0.004f);
    dragThrough({ { 20, -300 } }); // far past the top
    // Without wrap, the value stops at the top step however far the drag goes.
    EXPECT_FLOAT_EQ(drag.getValue(), 0.004f);

    stepped(5, true);
    drag.setValue(0.004f, false);
    dragThrough({ { 20, -300 } });
    // With wrap, passing the top lands on 0.0, and passing the bottom from there lands on 0.004.
    EXPECT_FLOAT_EQ(drag.getValue(), 0.0f);
    dragThrough({ { 20, 300 } });
    EXPECT_FLOAT_EQ(drag.getValue(), 0.004f);

    for (int steps : { 1002, 5000 })
    {
        stepped(steps, false);
        // (steps - 1) / 1000 would exceed 1 here, e.g. 1.001 for 1002 steps, but the range is
        // expected to stay 1.0.
        EXPECT_FLOAT_EQ(drag.getRange(), 1.0f) << steps;
    }
    // 50 pixels move a stepped control one step of 1/1000.
    stepped(1001, false);
    drag.setValue(0.0f, false);
    // From y 20 to -30 is 50 px up: one step of 0.001 in a 1001-step control.
    dragThrough({ { 20, -30 } });
    EXPECT_NEAR(drag.getValue(), 0.001f, 1e-6f);
}

TEST_F(DragControlTest, DragsCountTheLargerMovementAndTheFineModifierSlowsThem)
{
    struct Case { juce::Point<int> to; juce::ModifierKeys mods; float change; const char* what; };
    // Each case starts at 0.5. Only the larger of the two movements counts, and up or right raises
    // the value. The expected changes imply 0.005 per pixel, or 0.0005 with shift.
    const Case cases[] = {
        { { 20, 0 }, {}, 0.1f, "20 px up" },
        { { 23, 15 }, {}, 0.025f, "(+3, -5): 5 px up" },
        { { 25, 15 }, {}, 0.025f, "(+5, -5): 5 px right" },
        { { 20, 30 }, {}, -0.05f, "10 px down" },
        { { 20, -80 }, juce::ModifierKeys::shiftModifier, 0.05f, "100 px up, fine" },
    };
    for (const auto& c : cases)
    {
        drag.setValue(0.5f, false);
        dragThrough({ c.to }, c.mods);
        EXPECT_NEAR(drag.getValue(), 0.5f + c.change, 1e-5f) << c.what;
    }
    // Each event adds the movement since the previous one.
    drag.setValue(0.5f, false);
    // Three events from (20, 20): 10 px up, 10 more up, then 10 down. That gives +0.05 +0.05
    // -0.05, so 0.5 becomes 0.55.
    dragThrough({ { 20, 10 }, { 20, 0 }, { 20, 10 } });
    EXPECT_NEAR(drag.getValue(), 0.55f, 1e-5f);
}

TEST_F(DragControlTest, LimitsHoldForTheUserButNotForTheParameterPath)
{
    drag.m_bLimit = true;
    drag.m_fLimitLow = 0.2f;
    drag.m_fLimitHigh = 0.8f;
    drag.setValue(0.5f, false);
    dragThrough({ { 20, -300 } });
    // Drags clamp to the limits 0.2 and 0.8 whichever way they go.
    EXPECT_FLOAT_EQ(drag.getValue(), 0.8f);
    dragThrough({ { 20, 300 } });
    EXPECT_FLOAT_EQ(drag.getValue(), 0.2f);
    // setValue is the parameter path: 0.9 is kept although it is above the high limit.
    drag.setValue(0.9f, false);
    EXPECT_FLOAT_EQ(drag.getValue(), 0.9f);
}

TEST_F(DragControlTest, TheWheelMovesTheValueInOneEditAndReachesTheParameter)
{
    drag.setHardWiredParam(CorvaneParam::DelayAmountL, &editor);
    // The spy records listener events, so the test can check that one wheel move opens and closes
    // a single edit.
    ListenerSpy spy;
    drag.addListener(&spy);
    drag.setValue(0.5f, false);
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.1f;
    drag.mouseWheelMove(syntheticMouseEvent(drag, { 5, 5 }), wheel);
    EXPECT_NEAR(drag.getValue(), 0.515f, 1e-5f); // 0.1 x 0.005 x 30
    EXPECT_NEAR(value(CorvaneParam::DelayAmountL), 0.515f, 1e-5f);
    EXPECT_EQ(spy.events, (std::vector<std::string> { "start", "value 0.515", "end" }));

    drag.mouseWheelMove(syntheticMouseEvent(drag, { 5, 5 }, juce::ModifierKeys::shiftModifier), wheel);
    // Shift makes the step a tenth: 0.1 x 0.0005 x 30 = 0.0015 on top of 0.515.
    EXPECT_NEAR(drag.getValue(), 0.5165f, 1e-5f);

    // The reset modifier, or a control that is not draggable, ignores the wheel.
    drag.mouseWheelMove(syntheticMouseEvent(drag, { 5, 5 }, juce::ModifierKeys::ctrlModifier), wheel);
    drag.m_bDraggable = false;
    drag.mouseWheelMove(syntheticMouseEvent(drag, { 5, 5 }), wheel);
    // Neither of the two wheel moves above changed the value.
    EXPECT_NEAR(drag.getValue(), 0.5165f, 1e-5f);
}

TEST_F(DragControlTest, TheFilmStripShowsTheFrameOfTheValue)
{
    // 10 frames of 20 px, each filled with a grey of its own index.
    juce::Image strip(juce::Image::RGB, 4, 200, true);
    for (int f = 0; f < 10; ++f)
        strip.clear({ 0, f * 20, 4, 20 }, juce::Colour((juce::uint8) (f * 10), (juce::uint8) 0, (juce::uint8) 0));
    drag.setImage(&strip, TaJuceControlWithHelpers::eImageOff);

    struct Case { bool continuous; float value; int frame; };
    // In stepped mode the steps are 0.001 apart, so 0.003 is frame 3, and 0.02, step 20, is
    // expected at the last frame, 9.
    const Case cases[] = { { false, 0.003f, 3 }, { false, 0.02f, 9 }, { true, 0.35f, 3 }, { true, 1.0f, 9 } };
    drag.m_nNumSteps = 10;
    for (const auto& c : cases)
    {
        drag.m_bContinuous = c.continuous;
        drag.setValue(c.value, false);
        // The texture is read only after an explicit display update.
        drag.updateDisplay();
        const auto shown = drag.m_texMain.m_image;
        // The texture holds a single 20 px frame cut from the strip.
        ASSERT_EQ(shown.getHeight(), 20);
        EXPECT_EQ(shown.getPixelAt(0, 0).getRed(), c.frame * 10) << c.value;
    }
    // A value within the same frame hands the texture nothing new to upload.
    drag.m_bContinuous = true;
    drag.setValue(0.31f, false);
    const auto before = drag.m_texMain.m_image;
    drag.setValue(0.32f, false);
    // juce::Image equality compares the shared pixel data, so true means the very same image is
    // still held.
    EXPECT_TRUE(drag.m_texMain.m_image == before);
}

TEST_F(DragControlTest, ADoubleClickOpensTypingOnlyWhenAllowedAndConvertible)
{
    CapturingLogger log;
    drag.m_strText = "5";
    drag.mouseDoubleClick(syntheticMouseEvent(drag, { 5, 5 })); // typing disabled: silent
    EXPECT_FALSE(drag.m_modalTextEditor.isEntryRunning());
    // Nothing is logged when typing is disabled.
    EXPECT_TRUE(log.getLines().isEmpty());

    drag.m_bTypingDisabled = false;
    drag.mouseDoubleClick(syntheticMouseEvent(drag, { 5, 5 }));
    EXPECT_FALSE(drag.m_modalTextEditor.isEntryRunning());
    EXPECT_EQ(log.getLines().size(), 1);
    // Typing is allowed but no conversion function is set: one warning naming the control, and no
    // box.
    EXPECT_EQ(log.countLinesContaining({ "TaJuceDragControl::mouseDoubleClick warning: ignored as m_fnpConvertStringToParam not set for drag" }), 1);

    drag.setReadOnly(true);
    drag.setTextConversionFn(tenthOfNumber);
    drag.mouseDoubleClick(syntheticMouseEvent(drag, { 5, 5 }));
    // A read-only control opens no box, even with a conversion function.
    EXPECT_FALSE(drag.m_modalTextEditor.isEntryRunning());

    drag.setReadOnly(false);
    drag.setValue(0.3f, false);
    ListenerSpy spy;
    drag.addListener(&spy);
    drag.mouseDoubleClick(syntheticMouseEvent(drag, { 5, 5 }));
    ASSERT_TRUE(drag.m_modalTextEditor.isEntryRunning());
    // The box opens holding the control's text.
    EXPECT_EQ(drag.m_modalTextEditor.getText(), "5");
    drag.m_modalTextEditor.setText("abc");
    drag.m_modalTextEditor.deactivate();
    // Deactivating commits the text, and tenthOfNumber maps "abc" to 0, all inside one start and
    // end.
    EXPECT_FLOAT_EQ(drag.getValue(), 0.0f);
    EXPECT_EQ(spy.events, (std::vector<std::string> { "start", "value 0.000", "end" }));

    // Press, double click, release, type: one edit around the typed value.
    spy.events.clear();
    drag.m_strText = "5";
    drag.mouseDown(syntheticMouseEvent(drag, { 5, 5 }));
    drag.mouseDoubleClick(syntheticMouseEvent(drag, { 5, 5 }));
    drag.mouseUp(syntheticMouseEvent(drag, { 5, 5 }));
    // The release after the double click leaves the edit open for the typing.
    EXPECT_TRUE(drag.m_bEditing);
    drag.m_modalTextEditor.setText("2");
    drag.m_modalTextEditor.textEditorReturnKeyPressed(drag.m_modalTextEditor);
    // Return with "2" gives 0.2 through tenthOfNumber, in one edit from the press to the Return.
    EXPECT_EQ(spy.events, (std::vector<std::string> { "start", "value 0.200", "end" }));

    // Empty text changes nothing but still ends the edit.
    drag.setValue(0.3f, false);
    drag.m_strText = {};
    drag.mouseDoubleClick(syntheticMouseEvent(drag, { 5, 5 }));
    drag.m_modalTextEditor.deactivate();
    // The value is still 0.3, and the edit has ended.
    EXPECT_FLOAT_EQ(drag.getValue(), 0.3f);
    EXPECT_FALSE(drag.m_bEditing);
}

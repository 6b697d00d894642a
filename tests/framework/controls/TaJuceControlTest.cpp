// The control base: values, bindings, modifier keys, read-only and drag groups.

#include "framework/controls/TaJuceButton.h"
#include "support/ControlTestFixture.h"
#include "support/SyntheticMouse.h"

using namespace CorvaneParam;

namespace
{
struct ControlTest : ControlTestFixture
{
};

// A control that moves by the speed factor on every drag, as knobs do.
struct DragKnob : TaJuceControl
{
    DragKnob() : TaJuceControl("Knob") {}
    // Calls the base first, then, unless the control is read-only, starts an edit and lets a
    // modifier reset the value to its default.
    void mouseDown(const juce::MouseEvent& e) override
    {
        TaJuceControl::mouseDown(e);
        if (m_bReadOnly)
            return;
        editStarted();
        mouseMaybeSetDefaultValue(e);
    }
    void mouseDrag(const juce::MouseEvent& e) override
    {
        // Moves by 0.01 per pixel dragged along x, times the modifier multiplier. A 10-pixel drag
        // adds 0.1, or 0.01 with Shift held.
        if (! m_bReadOnly)
            setValue(getValue() + 0.01f * (float) e.getDistanceFromDragStartX() * mouseModifierControlSpeedMultiplier(e), true);
    }
    void mouseUp(const juce::MouseEvent& e) override
    {
        TaJuceControl::mouseUp(e);
        // Ends the edit only if mouseDown started one, so a read-only control sends no unmatched
        // end.
        if (m_bEditing)
            editEnded();
    }
};
} // namespace

TEST_F(ControlTest, SetValueClampsAndAnUnchangedValueSendsNothing)
{
    struct Case { float in, stored; };
    // Values outside 0..1 are clamped. The last row sets 1.0 right after the clamp already stored
    // 1.0, so it still notifies.
    const Case cases[] = { { 0.3f, 0.3f }, { 1.7f, 1.0f }, { -0.2f, 0.0f }, { 1.0f, 1.0f } };
    TaJuceControl control("c");
    ListenerSpy spy;
    control.addListener(&spy);
    control.addListener(&spy); // once only
    control.addListener(nullptr);
    for (const auto& c : cases)
    {
        control.setValue(c.in, true);
        EXPECT_FLOAT_EQ(control.getValue(), c.stored) << c.in;
    }
    // Four events from one listener: the duplicate add registered once and the null add registered
    // nothing.
    EXPECT_EQ(spy.events, (std::vector<std::string> { "value 0.300", "value 1.000", "value 0.000", "value 1.000" }));
    control.setValue(1.0f, true);
    // Setting 1.0 again while 1.0 is stored sends nothing.
    EXPECT_EQ(spy.events.size(), 4u);
}

TEST_F(ControlTest, AnInvertedBoundControlShowsTheComplementAndResetsToItsDefault)
{
    auto& slot = processor.getParam(DelayAmountL);
    // The slot is written directly, so the binding below reads these numbers.
    slot.value = 0.25f;
    slot.defaultValue = 0.9f;
    DragKnob control;
    control.m_bInverted = true;
    control.setHardWiredParam(DelayAmountL, &editor);
    // An inverted control shows 1 minus the parameter: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(control.getValue(), 0.75f);
    // The default is inverted too: 1 - 0.9 = 0.1.
    EXPECT_FLOAT_EQ(control.m_fDefaultValue, 0.1f);

    // A Ctrl press resets the control to 0.1, which writes the parameter's default of 0.9. mouseUp
    // closes the edit as one undo step named after the control.
    control.mouseDown(syntheticMouseEvent(control, {}, juce::ModifierKeys::ctrlModifier));
    control.mouseUp(syntheticMouseEvent(control, {}));
    EXPECT_FLOAT_EQ(control.getValue(), 0.1f);
    EXPECT_FLOAT_EQ(value(DelayAmountL), 0.9f);
    EXPECT_EQ(processor.getUndoDescription(), "Knob");

    // Unbinding leaves the value as it was.
    control.setHardWiredParam(knNoParam, &editor);
    // Unbinding with knNoParam leaves the shown value at 0.1.
    EXPECT_FLOAT_EQ(control.getValue(), 0.1f);
}

TEST_F(ControlTest, ModifierKeysResetAndSlowDown)
{
    struct Case { juce::ModifierKeys mods; bool resets; float speed; const char* what; };
    const Case cases[] = {
        { {}, false, 1.0f, "none" },
        { juce::ModifierKeys::ctrlModifier, true, 1.0f, "Ctrl resets" },
        { juce::ModifierKeys::shiftModifier, false, 0.1f, "Shift slows to a tenth" },
        { juce::ModifierKeys::altModifier, false, 1.0f, "Alt does nothing on Linux" },
    };
    for (const auto& c : cases)
    {
        DragKnob knob;
        knob.setHardWiredParam(DelayAmountL, &editor);
        // Every case starts at 0.2 with a default of 0.5, so a reset is visible as a jump to 0.5.
        knob.m_fDefaultValue = 0.5f;
        knob.setValue(0.2f, false);
        knob.mouseDown(syntheticMouseEvent(knob, { 0, 0 }, c.mods));
        EXPECT_FLOAT_EQ(knob.getValue(), c.resets ? 0.5f : 0.2f) << c.what;
        // The value is set back to 0.2 so that the drag is measured from the same start in every
        // case.
        knob.setValue(0.2f, false);
        // A 10-pixel drag gives 0.2 + 0.1 × speed: 0.3 with no modifier, 0.21 with Shift.
        knob.mouseDrag(syntheticDragEvent(knob, { 0, 0 }, { 10, 0 }, c.mods));
        EXPECT_NEAR(knob.getValue(), 0.2f + 0.1f * c.speed, 1e-6) << c.what;
        EXPECT_FLOAT_EQ(knob.mouseModifierControlSpeedMultiplier(syntheticMouseEvent(knob, {}, c.mods)), c.speed) << c.what;
        // mouseUp ends the edit that mouseDown started.
        knob.mouseUp(syntheticMouseEvent(knob, { 10, 0 }, c.mods));
    }
}

TEST_F(ControlTest, ReadOnlyControlsIgnoreTheMouseAndEndARunningEdit)
{
    TaJuceButton button("Bypass");
    button.setSize(20, 20);
    button.setHardWiredParam(Bypass, &editor);
    ListenerSpy spy;
    button.addListener(&spy);

    button.setReadOnly(true);
    syntheticClick(button);
    // While read-only, a click changes nothing and notifies no one.
    EXPECT_FLOAT_EQ(button.getValue(), 0.0f);
    EXPECT_TRUE(spy.events.empty());

    button.setReadOnly(false);
    // mouseDown alone starts the edit and sets 1, without a mouseUp.
    button.mouseDown(syntheticMouseEvent(button, { 5, 5 }));
    EXPECT_EQ(spy.events, (std::vector<std::string> { "start", "value 1.000" }));
    button.setReadOnly(true); // the edit ends before the flag changes
    EXPECT_EQ(spy.events.back(), "end");
    EXPECT_FALSE(button.m_bEditing);
    const auto count = spy.events.size();
    button.setReadOnly(true); // unchanged: nothing
    EXPECT_EQ(spy.events.size(), count);
}

TEST_F(ControlTest, FadedAlphaForDisabledAndReadOnlyControls)
{
    TaJuceControl control("c");
    // A control that is enabled and writable is fully opaque.
    EXPECT_FLOAT_EQ(control.getAlphaValueForDisablement(), 1.0f);
    control.setReadOnly(true);
    // Read-only with fading turned on gives half alpha.
    EXPECT_FLOAT_EQ(control.getAlphaValueForDisablement(), 0.5f);
    control.m_bFadeWhenReadOnly = false;
    // With fading turned off, read-only no longer fades the control.
    EXPECT_FLOAT_EQ(control.getAlphaValueForDisablement(), 1.0f);
    control.setEnabled(false);
    // Being disabled gives half alpha even when read-only fading is off.
    EXPECT_FLOAT_EQ(control.getAlphaValueForDisablement(), 0.5f);
}

TEST_F(ControlTest, DraggingAcrossADragGroupCopiesTheValue)
{
    juce::Component window;
    window.setSize(100, 20);
    window.setVisible(true);
    TaJuceControl a("a"), b("b"), c("c"), other("other");
    for (auto* control : { &a, &b, &c, &other })
        window.addAndMakeVisible(control);
    a.setBounds(0, 0, 20, 20);
    b.setBounds(20, 0, 20, 20);
    // `other` sits between b and c, so a drag from a at x 5 to x 70 passes over b, other and c in
    // turn.
    other.setBounds(40, 0, 20, 20);
    c.setBounds(60, 0, 20, 20);
    // Only controls in the same drag group as a should take its value.
    a.m_nDragGroup = b.m_nDragGroup = c.m_nDragGroup = 1;
    other.m_nDragGroup = 2;
    a.setValue(0.8f, false);

    a.mouseDown(syntheticMouseEvent(a, { 5, 5 }));
    // mouseDown records where the drag started.
    EXPECT_EQ(a.m_ptLastDrag, juce::Point<int>(5, 5));
    a.mouseDrag(syntheticDragEvent(a, { 5, 5 }, { 70, 5 }));
    EXPECT_FLOAT_EQ(b.getValue(), 0.8f);
    EXPECT_FLOAT_EQ(c.getValue(), 0.8f);
    // `other` is in group 2, so it keeps its value of 0.
    EXPECT_FLOAT_EQ(other.getValue(), 0.0f);
    a.mouseUp(syntheticMouseEvent(a, { 70, 5 }));
    // mouseUp clears the drag point back to (-1, -1).
    EXPECT_EQ(a.m_ptLastDrag, juce::Point<int>(-1, -1));
}

// The X test extension helper against a plain window: what it sends arrives
// as JUCE mouse, wheel and key events.

#include "support/XTestInput.h"
#include "support/XlibTestSetup.h"

#include <JuceHeader.h>
#include <gtest/gtest.h>

namespace
{
// Target records what reaches it: the position of each press, the last drag position, the summed
// wheel deltaY and the typed characters. Positions are in the component's own coordinates.
struct Target : juce::Component
{
    // Without wanting keyboard focus, the grabKeyboardFocus call below would not route the typed
    // keys here.
    Target() { setWantsKeyboardFocus(true); }
    void mouseDown(const juce::MouseEvent& e) override { downs.add(e.getPosition()); }
    void mouseDrag(const juce::MouseEvent& e) override { lastDrag = e.getPosition(); }
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& w) override { wheel += w.deltaY; }
    bool keyPressed(const juce::KeyPress& key) override
    {
        typed += key.getTextCharacter();
        return true;
    }
    juce::Array<juce::Point<int>> downs;
    juce::Point<int> lastDrag;
    float wheel = 0.0f;
    juce::String typed;
};
} // namespace

TEST(XTestInputWindow, ClicksDragsScrollsAndTypesIntoARealWindow)
{
    XlibFirst xlib;
    juce::ScopedJuceInitialiser_GUI juce;
    Target target;
    target.setBounds(100, 100, 200, 100);
    target.addToDesktop(0);
    target.setVisible(true);
    XTestInput::settle(300);

    XTestInput input;
    ASSERT_TRUE(input.isAvailable());
    input.click({ 120, 130 });
    ASSERT_EQ(target.downs.size(), 1);
    // Screen point (120, 130) minus the bounds origin (100, 100) gives the local point (20, 30).
    EXPECT_EQ(target.downs[0], juce::Point<int>(20, 30));

    input.drag({ 110, 110 }, { 190, 150 });
    // Drag end (190, 150) minus (100, 100) gives (90, 50).
    EXPECT_EQ(target.lastDrag, juce::Point<int>(90, 50));

    input.scroll({ 150, 150 }, 2);
    // Only the sign is checked, because the size of each wheel step is left to JUCE.
    EXPECT_GT(target.wheel, 0.0f);

    // Focus is set both at the window and in JUCE, so the typed keys reach Target's keyPressed.
    input.focusWindowAt({ 150, 150 });
    target.grabKeyboardFocus();
    input.type("Ab1");
    EXPECT_EQ(target.typed, "Ab1");
    target.removeFromDesktop();
}

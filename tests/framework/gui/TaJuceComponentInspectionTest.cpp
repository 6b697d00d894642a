// The developer overlays' text views of the component tree.

#include "framework/gui/TaJuceComponentInspection.h"
#include "framework/gui/TaOglChildComponent.h"
#include "support/ScopedDebugCapture.h"
#include "support/ScopedNoDisplay.h"

#include <gtest/gtest.h>

namespace
{
struct Drawn : TaOglChildComponent
{
    using TaOglChildComponent::TaOglChildComponent;
    juce::String getTypeName() const override { return "Fader"; }
};

juce::String hexAddress(const void* object)
{
    return juce::String::toHexString((juce::pointer_sized_int) object).paddedLeft('0', 16);
}

struct ComponentInspection : ::testing::Test
{
    ComponentInspection()
    {
        root.setBounds(0, 0, 200, 100);
        root.setVisible(true);
        root.addAndMakeVisible(panel);
        panel.setBounds(10, 5, 50, 20);
        panel.addAndMakeVisible(label);
        label.setBounds(2, 3, 4, 5);
        root.addChildComponent(unnamed); // hidden
        root.addAndMakeVisible(fader);
        fader.setBounds(100, 50, 0, 10);
    }

    ScopedNoDisplay noDisplay;
    juce::ScopedJuceInitialiser_GUI juce;
    juce::Component root { "root" }, panel { "panel" }, label { "label" }, unnamed;
    Drawn fader { "" };
};

TEST_F(ComponentInspection, DumpDrawsTheTreeWithPositionsAndMarks)
{
    juce::StringArray lines;
    dumpComponentTree(&root, {}, true, { 0, 0 }, lines);

    const juce::StringArray expected {
        " root [0,0]-[200,100], local (0,0,200,100)",
        "      |-- panel [10,5]-[60,25], local (10,5,50,20)",
        "      |    +-- label [12,8]-[16,13], local (2,3,4,5)",
        "      |-- [no name]<invisible> [0,0]-[0,0], local (0,0,0,0)",
        // Visible but zero wide: marked, so the dump shows why it never appears.
        "!     +-- [no name][Fader] [100,50]-[100,60], local (100,50,0,10)",
    };
    EXPECT_EQ(lines, expected) << lines.joinIntoString("\n");

    // The same lines reach the debug output; nothing for no component.
    ScopedDebugCapture capture;
    dumpComponentTree(&panel, { true }, false, { 0, 0 });
    dumpComponentTree(nullptr, {}, true, { 0, 0 });
    EXPECT_EQ(capture.text(), " |    |-- panel [10,5]-[60,25], local (10,5,50,20)\n"
                              " |    |    +-- label [12,8]-[16,13], local (2,3,4,5)\n");
}

TEST_F(ComponentInspection, DescriptionMarksStateNameTypeAndEditor)
{
    fader.setEnabled(false);
    panel.setVisible(false);
    Drawn named { "Gain" };
    named.setBounds(1, 2, 3, 4);

    const struct
    {
        juce::Component* pComponent;
        const void* pObject;
        const char* szStart;
        const char* szEnd;
    } cases[] = {
        { &root, &root, "  root", "Position: 0, 0 Size: 200, 100" },
        { &panel, &panel, "  [hidden]panel", "Position: 10, 5 Size: 50, 20" },
        { &unnamed, &unnamed, "  [hidden]", "Position: 0, 0 Size: 0, 0" },
        { &fader, &fader, "  [disabled](Fader)[no editor]", "Position: 100, 50 Size: 0, 10" },
        { &named, &named, "  [hidden]Gain[no editor]", "Position: 1, 2 Size: 3, 4" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(getStringOfComponent(c.pComponent),
                  juce::String(c.szStart) + " (0x" + hexAddress(c.pObject) + ")" + c.szEnd);
}
} // namespace

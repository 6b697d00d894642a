// The plug-in window without a display: its fixed layout, the channel
// columns of groups of mono and stereo instances, and what its timer,
// updates and controls do to the group.

#include "product/CorvaneEditor.h"
#include "product/CorvanePalette.h"
#include "support/InProcessSession.h"
#include "support/ScopedNoDisplay.h"
#include "support/SyntheticMouse.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace CorvaneParam;

namespace
{
struct CorvaneEditorTest : ::testing::Test
{
    ScopedNoDisplay noDisplay;
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    InProcessSession session { 48000.0, 1000 };
    std::unique_ptr<CorvaneEditor> editor;

    // One instance per entry, with that many channels (1 or 2).
    void addTracks(std::initializer_list<int> channels)
    {
        for (const int c : channels)
            session.addInstance(juce::AudioBuffer<float>(c, 48000 * 6));
    }
    CorvaneProcessor& processor(int i) { return session.getProcessor(i); }
    CorvaneEditor& open(int instance)
    {
        editor.reset(dynamic_cast<CorvaneEditor*>(processor(instance).createEditor()));
        return *editor;
    }
    ChannelControlStrip& strip(int i) { return *editor->m_strips[i]; }
    // The width of column c of the channel columns, as last laid out.
    int column(int c) const { return editor->m_controlsGrid.getCellBounds(c, 0).getWidth(); }
    void tick() { editor->timerCallback(); }
    void TearDown() override { editor.reset(); }
};
} // namespace

TEST_F(CorvaneEditorTest, ANewWindowShowsTheFixedLayoutWithTheSelectorInTheGroupRow)
{
    addTracks({ 1 });
    auto& e = open(0);
    EXPECT_EQ(e.getBounds(), juce::Rectangle<int>(0, 0, 430, 350));

    // Group row: 80 | rename 24 | 6 | selector 86 | 34 | Align 86 | 34 | 80;
    // top bar: 10 | busy 30 | 75 | logo 200 | 75 | "?" 30 | 10.
    struct Case { juce::Component& c; const char* name; juce::Rectangle<int> inEditor; bool visible; };
    const Case cases[] = {
        { e.m_mainGrid, "m_mainGrid", { 0, 0, 430, 350 }, true },
        { e.m_utilityGrid, "m_utilityGrid", { 0, 0, 430, 32 }, true },
        { e.m_controlsGrid, "m_controlsGrid", { 0, 106, 430, 244 }, true },
        { e.m_btnTitle, "Title Button", { 393, 4, 24, 24 }, true },
        { e.m_logo, "TAVIK Corvane Logo", { 115, 0, 200, 32 }, true },
        { e.m_btnRenameGroup, "Rename Group Button", { 80, 62, 24, 24 }, true },
        { e.m_selGroup, "Drop-down Group Selector", { 110, 62, 86, 24 }, true },
        { e.m_btnAlign, "Align button", { 230, 62, 86, 24 }, true },
        { e.m_btnCancel, "Cancel Button", {}, false },
        { e.m_btnControlsFader, "Controls Fader", { 0, 32, 430, 350 }, false },
        { e.m_overlay, "Overlay Pop-up", { 0, 0, 430, 350 }, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.c.getName(), c.name);
        EXPECT_EQ(c.c.isVisible(), c.visible) << c.name;
        if (c.visible || ! c.inEditor.isEmpty())
            EXPECT_EQ(e.getLocalArea(&c.c, c.c.getLocalBounds()), c.inEditor) << c.name;
    }
    EXPECT_EQ(e.m_mainGrid.getCellComponent(3, 2), &e.m_selGroup);
    EXPECT_EQ(e.m_txtGroupName.getParentComponent(), nullptr);
    EXPECT_EQ(e.m_btnAlign.getText(TaJuceControlWithHelpers::eImageOff), "Align");
    EXPECT_EQ(e.m_btnAlign.m_nParamIndex, CalculateAlignment);
    EXPECT_EQ(e.m_btnCancel.m_nParamIndex, CancelAlignment);
    EXPECT_EQ(e.m_btnTitle.m_nParamIndex, ShowBaseMenu);
    EXPECT_EQ(e.m_selGroup.m_nParamIndex, MyGroupID);
    EXPECT_FALSE(processor(0).getDrawControlGrid()) << "the first update built the columns";
    EXPECT_EQ(e.m_strips.size(), 1);
}

TEST_F(CorvaneEditorTest, TheQuestionMarkOpensTheMenuInTheWindow)
{
    addTracks({ 1 });
    auto& e = open(0);
    ASSERT_FALSE(e.m_menu.isActive());
    syntheticClick(e.m_btnTitle);
    EXPECT_EQ(processor(0).getParam(ShowBaseMenu).value, 1.0f);
    tick();
    EXPECT_TRUE(e.m_menu.isActive());
}

// The OpenGL grid in a real window under Xvfb: its cells change on the
// message thread while the render thread draws frames, as mouse handlers and
// GUI updates change them in use.

#include "framework/controls/TaJuceOglGridComponent.h"
#include "product/CorvaneProcessor.h"
#include "support/EditorWindowFixture.h"

#include <gtest/gtest.h>

namespace
{
std::atomic<int> g_nRenders { 0 };

struct Filled : TaOglChildComponent
{
    Filled() : TaOglChildComponent("filled") { setSize(20, 10); }
    // Render thread.
    void render(int) override
    {
        glFillRect(getLocalBounds(), juce::Colours::orange);
        ++g_nRenders;
    }
};

struct OglGridWindowTest : EditorWindowFixture
{
    OglGridWindowTest() : EditorWindowFixture(200, 120) {}

    TaJuceOglGridComponent grid { "grid" };

    void SetUp() override
    {
        grid.m_bOwnsComponents = true;
        grid.setBounds(editor.getLocalBounds());
        grid.setGridSize(3, 3);
        grid.setGridBackground(new Filled(), true, true);
        grid.setAutoRecalculation(true);
        editor.addAndMakeVisible(&grid);
        editor.addToDesktop(0);
        editor.setVisible(true);
    }

    bool waitFrames(int count)
    {
        const int target = editor.m_nFrames + count;
        const auto end = juce::Time::getMillisecondCounter() + 10000;
        while (editor.m_nFrames < target)
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        }
        return true;
    }
};
} // namespace

TEST_F(OglGridWindowTest, CellsChangeWhileFramesDrawTheGrid)
{
    ASSERT_TRUE(waitFrames(2));
    juce::Random random(12);
    const int framesBefore = editor.m_nFrames;
    const auto end = juce::Time::getMillisecondCounter() + 400;
    int changes = 0;
    while (juce::Time::getMillisecondCounter() < end)
    {
        const int column = random.nextInt(3), row = random.nextInt(grid.getRowCount());
        switch (changes++ % 6)
        {
            case 0: grid.setCellComponent(column, row, new Filled()); break;
            case 1: grid.setCellComponent(column, row, nullptr); break;
            case 2: // moves whatever the first cell holds
                grid.setCellComponent(column, row, grid.getCellComponent(0, 0));
                break;
            case 3: grid.setRowCount(grid.getRowCount() == 3 ? 2 : 3); break;
            case 4: grid.setMerged(0, 0, 2, 2); break;
            case 5: grid.resetMergedCells(); break;
            default: break;
        }
        if (changes % 8 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }
    // Not asserted: how many frames a loaded machine fits between the changes.
    RecordProperty("changes", changes);
    RecordProperty("frames", editor.m_nFrames - framesBefore);
    EXPECT_GT(g_nRenders.load(), 0);
    grid.clearGridComponents(true);
    EXPECT_TRUE(waitFrames(2));
}

#include "support/AllocationCounter.h"

#include "framework/controls/TaJuceGridComponent.h"
#include "support/ScopedNoDisplay.h"

#include <gtest/gtest.h>

// Panels are laid out again on every window resize: after the rows and
// columns exist, a layout pass that moves every component allocates nothing.
TEST(GridLayoutAlloc, ALayoutPassAllocatesNothing)
{
    ScopedNoDisplay noDisplay;
    juce::ScopedJuceInitialiser_GUI juce;
    TaJuceGridComponent grid("grid");
    grid.m_nColumnGap = 3;
    grid.setGridSize(8, 4);
    grid.setColumnWidth(1, 24, true);
    grid.setColumnLimits(2, 10, 60);
    grid.setMerged(0, 0, 8, 1);
    std::vector<std::unique_ptr<juce::Component>> components;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 8; ++column)
        {
            components.push_back(std::make_unique<juce::Component>());
            components.back()->setSize(5, 5);
            grid.setCellComponent(column, row, components.back().get());
            grid.setCellJustification(column, row, (TaJuceGridComponent::JustificationEnum) (1 + (row * 8 + column) % 16));
        }
    grid.setSize(400, 200);
    grid.recalculateSizes(true); // the components' first moves may set up JUCE's own bookkeeping

    grid.setBounds(0, 0, 401, 203);
    AllocationCounter::Scope scope;
    grid.recalculateSizes(true);
    EXPECT_EQ(scope.count(), 0);
}

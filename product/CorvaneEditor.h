#pragma once

#include "framework/gui/TaJuceEditorBase.h"

class CorvaneProcessor;

// The plug-in's window: for now the editor base's canvas alone, cleared every
// frame, with the product's size.
class CorvaneEditor : public TaJuceEditorBase
{
public:
    explicit CorvaneEditor(CorvaneProcessor* processor);
    ~CorvaneEditor() override;

    // Starts the GUI timer; called by createEditor once the editor exists.
    void init();

    void constructorStart() override;
    void destructorEnd() override {}

    static constexpr int defaultWidth = 430;
    static constexpr int defaultHeight = 350;

private:
    JUCE_DECLARE_NON_COPYABLE(CorvaneEditor)
};

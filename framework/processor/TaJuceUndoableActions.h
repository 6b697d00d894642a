#pragma once

#include <JuceHeader.h>

#include "framework/processor/TaJuceParam.h"

class TaJuceProcessorBase;

// One parameter change in the undo history.
class TaJuceUndoableAction : public juce::UndoableAction
{
public:
    TaJuceUndoableAction(TaJuceProcessorBase* processor, int index, float oldValue, float newValue, bool notifyHost);

    bool perform() override;
    bool undo() override;
    // Consecutive changes of one parameter within a transaction merge into one
    // entry from the first old value to the last new value.
    juce::UndoableAction* createCoalescedAction(juce::UndoableAction* nextAction) override;

    TaJuceProcessorBase* const processor;
    const int index;
    const float oldValue;
    const float newValue;
    const bool notifyHost;
};

// One step between programs or preset files.
class TaJucePresetNavUndoableAction : public juce::UndoableAction
{
public:
    enum Mode { previous = 0, next = 1, goTo = 2 };

    TaJucePresetNavUndoableAction(TaJuceProcessorBase* processor, int mode);

    bool perform() override;
    bool undo() override;

    TaJuceProcessorBase* const processor;
    int newProgram = 0;
    int oldProgram = 0;
    juce::String newFolder, newFile, oldFolder, oldFile;
    const int mode;
};

// An A/B switch (mode 0) or an A-to-B copy (mode 1). It carries copies of
// both settings as they were when the action was made.
class TaJuceABUndoableAction : public juce::UndoableAction
{
public:
    TaJuceABUndoableAction(TaJuceProcessorBase* processor, int mode, int index, float oldValue, float newValue,
                           const SParamSet& setA, const SParamSet& setB);

    bool perform() override;
    bool undo() override;

    TaJuceProcessorBase* const processor;
    const int mode;
    const int index;
    const float oldValue;
    const float newValue;
    // Held on the heap: each set is tens of kilobytes.
    const std::unique_ptr<SParamSet> setA;
    const std::unique_ptr<SParamSet> setB;
};

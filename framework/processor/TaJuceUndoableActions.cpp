/*
 * Three kinds of undo-history entry, each holding a processor pointer it does not own and changing
 * state only through that processor's calls. A parameter entry sets one value through
 * undoActionSetParam, and merges with later changes of the same parameter. A preset step records
 * where it started and where it landed while it performs, so that undo can go back. An A/B entry
 * swaps or copies parameter sets using copies of both sets taken when the entry was built, so undo
 * does not depend on what the live sets hold by then.
 */
#include "framework/processor/TaJuceUndoableActions.h"

#include "framework/processor/TaJuceProcessorBase.h"

//==============================================================================
TaJuceUndoableAction::TaJuceUndoableAction(TaJuceProcessorBase* p, int i, float oldV, float newV, bool notify)
    : processor(p), index(i), oldValue(oldV), newValue(newV), notifyHost(notify)
{
}

bool TaJuceUndoableAction::perform()
{
    // With no processor, perform reports failure, and JUCE's UndoManager then does not keep the
    // action.
    if (processor == nullptr)
        return false;
    processor->undoActionSetParam(index, newValue, notifyHost);
    return true;
}

bool TaJuceUndoableAction::undo()
{
    if (processor == nullptr)
        return false;
    processor->undoActionSetParam(index, oldValue, notifyHost);
    return true;
}

juce::UndoableAction* TaJuceUndoableAction::createCoalescedAction(juce::UndoableAction* nextAction)
{
    auto* next = dynamic_cast<TaJuceUndoableAction*>(nextAction);
    // Only a later change of the same parameter whose new value differs merges. For example,
    // parameter 3 going from 0.2 to 0.5 and then from 0.5 to 0.7 becomes one entry from 0.2 to
    // 0.7, keeping this entry's notifyHost. Any other action type, another index, or an equal new
    // value returns nullptr, and both entries stay.
    if (next == nullptr || next->index != index || next->newValue == newValue)
        return nullptr;
    return new TaJuceUndoableAction(processor, index, oldValue, next->newValue, notifyHost);
}

//==============================================================================
TaJucePresetNavUndoableAction::TaJucePresetNavUndoableAction(TaJuceProcessorBase* p, int m)
    : processor(p), mode(m)
{
}

namespace
{
void markHostParamsChanged(TaJuceProcessorBase& processor)
{
    // Every parameter is flagged as changed, because a program switch may have altered any of
    // them.
    for (int i = 0; i < processor.getNumParameters(); ++i)
        processor.getParam(i).changed = true;
}
}

bool TaJucePresetNavUndoableAction::perform()
{
    if (processor == nullptr || (mode != previous && mode != next && mode != goTo))
        return false;

    // In program mode, newProgram and oldProgram are the caller's to fill before perform. The mode
    // only decides the direction when preset files are in use.
    if (! processor->usesPresetFiles())
    {
        processor->setCurrentProgram(newProgram);
        markHostParamsChanged(*processor);
    }
    else if (mode == goTo)
    {
        // For goTo, newFolder and newFile must already be set. perform records oldFolder and
        // oldFile only for previous and next, so for goTo the caller supplies them for undo.
        processor->setCurrentlyActivePreset(newFolder, newFile);
    }
    else
    {
        // The position before the step is stored so that undo can return to it. The position after
        // the step is stored and then activated. If activating it fails, the file-level previous
        // or next step is taken instead.
        oldFolder = processor->getCurrentPresetFolder();
        oldFile = processor->getCurrentPresetName();
        if (mode == previous)
            processor->setCurrentlyActiveToPreviousPreset();
        else
            processor->setCurrentlyActiveToNextPreset();
        newFolder = processor->getCurrentPresetFolder();
        newFile = processor->getCurrentPresetName();
        if (! processor->setCurrentlyActivePreset(newFolder, newFile))
        {
            if (mode == previous)
                processor->prevPresetFile();
            else
                processor->nextPresetFile();
        }
    }

    processor->notifyHostThatAllParamsHaveBeenTouched();
    processor->setParamsChanged(true);
    return true;
}

bool TaJucePresetNavUndoableAction::undo()
{
    if (processor == nullptr)
        return false;

    if (! processor->usesPresetFiles())
    {
        processor->setCurrentProgram(oldProgram);
        markHostParamsChanged(*processor);
    }
    else
    {
        // Undo returns to oldFolder and oldFile whatever the mode, then tells the host as perform
        // does.
        processor->setCurrentlyActivePreset(oldFolder, oldFile);
    }

    processor->notifyHostThatAllParamsHaveBeenTouched();
    processor->setParamsChanged(true);
    return true;
}

//==============================================================================
TaJuceABUndoableAction::TaJuceABUndoableAction(TaJuceProcessorBase* p, int m, int i, float oldV, float newV,
                                               const SParamSet& a, const SParamSet& b)
    : processor(p), mode(m), index(i), oldValue(oldV), newValue(newV),
      setA(std::make_unique<SParamSet>(a)), setB(std::make_unique<SParamSet>(b))
{
}

bool TaJuceABUndoableAction::perform()
{
    if (processor == nullptr || (mode != 0 && mode != 1))
        return false;

    auto& b = processor->getParamSetB();
    if (mode == 1)
    {
        b = *setA;
    }
    else
    {
        // In a switch, the switch parameter is set first. Only when its value really changes are
        // the A/B-able parameters exchanged: the live program takes B's copy, and B takes A's
        // copy. Parameters for which shouldAB is false are left as they are.
        processor->undoActionSetParam(index, newValue, true);
        if (newValue != oldValue)
        {
            // Exchange the A/B-able values of the current program and of B.
            for (int i = 0; i < processor->getNumParameters(); ++i)
            {
                if (! processor->shouldAB(i))
                    continue;
                processor->undoActionSetParam(i, setB->params[i].value, true);
                b.params[i].value = setA->params[i].value.get();
            }
        }
    }

    processor->setParamsChanged(true);
    return true;
}

bool TaJuceABUndoableAction::undo()
{
    if (processor == nullptr || (mode != 0 && mode != 1))
        return false;

    auto& b = processor->getParamSetB();
    if (mode == 1)
    {
        b = *setB;
    }
    else
    {
        // Undo puts the switch parameter back without notifying the host. It then restores every
        // parameter from the A copy and rewrites B's values from the B copy, including when
        // perform left them untouched.
        processor->undoActionSetParam(index, oldValue, false);
        for (int i = 0; i < processor->getNumParameters(); ++i)
        {
            processor->undoActionSetParam(i, setA->params[i].value, true);
            b.params[i].value = setB->params[i].value.get();
        }
    }

    processor->setParamsChanged(true);
    return true;
}

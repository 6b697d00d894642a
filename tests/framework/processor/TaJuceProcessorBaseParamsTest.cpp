// The parameter store, the host's write path and the plug-in's own write
// path (threshold, buttons, recursion guard, gestures, undo, A/B, programs),
// exercised on the product's processor.

#include "product/CorvaneProcessor.h"
#include "support/ScopedDebugCapture.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace CorvaneParam;

namespace
{
// Records what the host would be told.
struct HostSpy : juce::AudioProcessorListener
{
    // Each vector records parameter indices in the order the host would receive them.
    std::vector<int> changed, begun, ended;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override { changed.push_back(index); }
    // Required override, intentionally empty.
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override { begun.push_back(index); }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override { ended.push_back(index); }
};

struct Processor : CorvaneProcessor
{
    using TaJuceProcessorBase::m_fParamChangeThreshold;

    // Optional reaction to a change, to build nested setParam calls.
    std::function<void(int)> onChange;
    // The product reacts first, so any setParam made by onChange nests inside a change that is
    // already complete.
    void parameterChanged(int index) override
    {
        CorvaneProcessor::parameterChanged(index);
        if (onChange)
            onChange(index);
    }
};

struct ProcessorParamsTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    Processor p;
    HostSpy spy;

    void SetUp() override
    {
        // Clearing here means canUndo reflects only the actions each test takes.
        p.clearUndoHistory();   // as the host's first layout does
        p.addListener(&spy);
    }
    // spy is declared after p and is destroyed first, so it is removed here to keep the processor
    // from holding a dangling listener.
    void TearDown() override { p.removeListener(&spy); }
    float value(int index) { return p.getParam(index).value; }
};

// One sample of delay expressed as a normalised value.
constexpr float oneSample = 1.0f / kMaxDelaySamples;
}

// The host path clamps values into 0..1 and ignores NaN and infinity. It does not set setByHost,
// makes no undo entry and is not echoed to listeners, and out-of-range indices read as 0.
TEST_F(ProcessorParamsTest, HostWritesGoStraightToTheStore)
{
    struct Case { float written, stored; };
    // 1.5 is stored as 1.0 and -0.2 as 0.0.
    for (auto c : { Case { 0.25f, 0.25f }, Case { 1.5f, 1.0f }, Case { -0.2f, 0.0f } })
    {
        p.setParameter(DelayAmountL, c.written);
        EXPECT_EQ(p.getParameter(DelayAmountL), c.stored);
    }

    const float before = value(DelayAmountL);
    p.setParameter(DelayAmountL, std::numeric_limits<float>::quiet_NaN());
    p.setParameter(DelayAmountL, std::numeric_limits<float>::infinity());
    // Both non-finite writes leave the stored value unchanged.
    EXPECT_EQ(value(DelayAmountL), before);

    EXPECT_FALSE(p.getParam(DelayAmountL).setByHost);
    EXPECT_FALSE(p.canUndo());
    EXPECT_TRUE(spy.changed.empty()) << "a host write must not be echoed";
    EXPECT_TRUE(spy.begun.empty());

    EXPECT_EQ(p.getParameter(-1), 0.0f);
    EXPECT_EQ(p.getParameter(p.getNumParameters()), 0.0f);
}

// Delay is shown in whole samples: 0.5 reading "120000" puts the full range at 240000 samples, and
// 2.5 samples shows "2". A polarity of 0.3 already reads "On", the map version shows one step per
// 0.001, and PresetNext is shown with two decimals.
TEST_F(ProcessorParamsTest, ParameterTexts)
{
    struct Case { int index; float v; const char* text; };
    const Case cases[] = {
        { DelayAmountL, 0.5f, "120000" },
        { DelayAmountR, oneSample, "1" },
        { DelayAmountL, 2.5f / kMaxDelaySamples, "2" },
        { BypassL, 1.0f, "On" },
        { BypassL, 0.0f, "Off" },
        { PolarityR, 0.3f, "On" },
        { ParamMapVersion, 0.001f, "1" },
        { PresetNext, 0.5f, "0.50" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.getParameterTextForValue(c.index, c.v), c.text) << c.index;

    // Lookup goes by parameter id; MyGroupID has an index but no id that resolves, so it gives -1.
    EXPECT_EQ(p.getParameterIdFromName("BypassL"), BypassL);
    EXPECT_EQ(p.getParameterIdFromName("AutomationOverride"), AutomationOverride);
    EXPECT_EQ(p.getParameterIdFromName("MyGroupID"), -1);
    EXPECT_EQ(p.getParameterNumSteps(MyGroupID), 16);
    // Routing reports the largest int as its step count.
    EXPECT_EQ(p.getParameterNumSteps(Routing), 0x7fffffff);
    EXPECT_EQ(p.getParameterNumSteps(GroupReference), 3);
}

TEST_F(ProcessorParamsTest, HostTextsTurnBackIntoTheValuesTheyShow)
{
    auto& params = p.getParameters();
    // Ten host parameters; the index-based lookups below depend on this count.
    ASSERT_EQ(params.size(), 10);

    // Text a host sends, and the value it stands for.
    struct Case { int index; const char* text; float value; };
    // " 2.5 " is trimmed and rounded to whole samples with halves going to even, giving 2.
    // "999999" clamps to 1.0, "-5" clamps to 0, and on/off text matches regardless of case.
    const Case cases[] = {
        { DelayAmountL, "120000", 0.5f },
        { DelayAmountR, "1", oneSample },
        { DelayAmountL, " 2.5 ", 2.0f * oneSample },   // whole samples, halves to even
        { DelayAmountR, "0", 0.0f },
        { DelayAmountL, "999999", 1.0f },             // beyond the longest delay
        { DelayAmountL, "-5", 0.0f },
        { PolarityL, "On", 1.0f },
        { PolarityR, "off", 0.0f },
        { BypassL, "On", 1.0f },
        { Bypass, "Off", 0.0f },
        { TimecodeFramerate, "25 fps", 0.002f },
        { TimecodeFramerate, "29.97 fps DF", 0.003f },
        { Routing, TaJuceChannelUser::getRoutingName(1, false).toRawUTF8(), 0.001f },
        { ParamMapVersion, "1", 0.001f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(params[c.index]->getValueForText(c.text), c.value) << c.index << " \"" << c.text << "\"";

    // Text that names no value leaves the parameter where it is.
    p.setParameter(PolarityL, 1.0f);
    p.setParameter(DelayAmountL, 0.25f);
    // "1e999" overflows a float and "nan" is not a number, so both count as unparseable like the
    // others.
    for (const char* text : { "", "maybe", "1e999", "nan", "twelve" })
    {
        EXPECT_EQ(params[PolarityL]->getValueForText(text), 1.0f) << text;
        EXPECT_EQ(params[DelayAmountL]->getValueForText(text), 0.25f) << text;
    }

    // Every host parameter, both ways: the text of a value reads back as a
    // value with the same text.
    for (int index = 0; index < params.size(); ++index)
        for (float v : { 0.0f, oneSample, 0.001f, 0.002f, 0.25f, 0.5f, 1.0f })
        {
            // The comparison is on text, not value, because several values share one text;
            // fractions of a sample, for example, all show the same sample count.
            const auto text = params[index]->getText(v, 1024);
            EXPECT_EQ(params[index]->getText(params[index]->getValueForText(text), 1024), text)
                << "parameter " << index << " at " << v;
        }
}

// Indices 0 to 2 are never automatable. MyGroupID becomes automatable only while
// AutomationOverride is set, and the override does not extend to index 0.
TEST_F(ProcessorParamsTest, AutomationRules)
{
    for (int i : { 0, 1, 2 })
        EXPECT_FALSE(p.isParameterAutomatable(i));
    for (int i : { 3, 6, 9, 9110, 9113 })
        EXPECT_TRUE(p.isParameterAutomatable(i));
    EXPECT_FALSE(p.isParameterAutomatable(MyGroupID));
    p.setParam(AutomationOverride, 1.0f, false, false);
    EXPECT_TRUE(p.isParameterAutomatable(MyGroupID));
    EXPECT_FALSE(p.isParameterAutomatable(0));
}

TEST_F(ProcessorParamsTest, ThresholdDecidesWhatIsStored)
{
    // The product's threshold lets a one-sample delay change through.
    p.setParam(DelayAmountL, oneSample, true, false);
    // The product's threshold is below a one-sample step, so this change is stored.
    EXPECT_EQ(value(DelayAmountL), oneSample);

    // The base's default threshold.
    p.m_fParamChangeThreshold = 1e-5f;
    // With 1e-5: 0.500009 differs from 0.5 by 9e-6 and is dropped, 0.50002 differs by 2e-5 and is
    // kept, and force stores 0.500009 despite the threshold.
    struct Case { float to; bool force; bool stored; };
    const Case cases[] = {
        { 0.500009f, false, false },
        { 0.50002f, false, true },
        { 0.500009f, true, true },
    };
    for (const auto& c : cases)
    {
        // A forced reset so every case starts from exactly 0.5.
        p.setParam(DelayAmountR, 0.5f, true, true);
        p.setParam(DelayAmountR, c.to, true, c.force);
        EXPECT_EQ(value(DelayAmountR) == c.to, c.stored) << c.to << " force " << c.force;
    }
}

// A write clamps 1.5 to 1.0, makes the parameter the readout, and runs parameterChanged once.
TEST_F(ProcessorParamsTest, StoreClampsMarksAndReportsReadout)
{
    int calls = 0;
    // Counts calls for BypassL only; the bool adds 0 or 1.
    p.onChange = [&](int index) { calls += index == BypassL; };

    p.setParam(BypassL, 1.5f, true, true);
    EXPECT_EQ(value(BypassL), 1.0f);
    EXPECT_EQ(p.getReadoutParam(), BypassL);
    EXPECT_EQ(calls, 1);

    // Storing the same value again marks nothing but still reaches the product.
    p.getParam(BypassL).changed = false;
    // The undo path with an unchanged value leaves the changed flag clear, yet parameterChanged
    // still runs, as the count of 2 shows.
    p.undoActionSetParam(BypassL, 1.0f, true);
    EXPECT_FALSE(p.getParam(BypassL).changed);
    EXPECT_EQ(calls, 2);

    // Only host-registered normal parameters reach the host.
    spy.changed.clear();
    // Routing and CalculateAlignment never reach the listener; only PolarityL does.
    p.setParam(Routing, 0.2f, true, false);
    p.setParam(CalculateAlignment, 1.0f, true, false);
    p.setParam(PolarityL, 1.0f, true, false);
    EXPECT_EQ(spy.changed, std::vector<int> { PolarityL });

    // Indices in no range fall on the spare slot.
    p.setParam(knNoParam, 0.7f, false, false);
    EXPECT_EQ(p.getParam(knNoParam).value, p.getParam(-5).value);
}

TEST_F(ProcessorParamsTest, UndoAndRedoWithTransactions)
{
    // Although the value 0.2 is written twice, one undo of this transaction returns DelayAmountL
    // to 0.0, so every action in the transaction is undone together.
    p.beginNewTransaction("Delay Slider 1");
    p.setParam(DelayAmountL, 0.1f, true, false);
    p.setParam(DelayAmountL, 0.2f, true, false);
    p.setParam(DelayAmountL, 0.2f, true, true);   // the same new value does not merge
    p.beginNewTransaction("Bypass");
    p.setParam(Bypass, 1.0f, true, false);

    // Only the Bypass change is in the transaction that is still open.
    EXPECT_EQ(p.getNumActionsInCurrentTransaction(), 1);

    // Undo at any value but exactly 1.0 does nothing.
    p.setParam(Undo, 0.5f, true, false);
    p.setParam(Undo, 0.0f, true, false);
    EXPECT_EQ(value(Bypass), 1.0f);

    // Exactly 1.0 triggers an undo: Bypass returns to 0 while DelayAmountL keeps 0.2.
    p.setParam(Undo, 1.0f, true, false);
    EXPECT_EQ(value(Bypass), 0.0f);
    EXPECT_EQ(value(DelayAmountL), 0.2f);
    EXPECT_EQ(value(Undo), 0.0f) << "buttons store nothing";

    p.setParam(Undo, 1.0f, true, false);
    // The second undo reverts the whole first transaction, and nothing remains to undo.
    EXPECT_EQ(value(DelayAmountL), 0.0f);
    EXPECT_FALSE(p.canUndo());

    // Each redo re-applies one transaction in order, first the delay and then Bypass.
    p.setParam(Redo, 1.0f, true, false);
    EXPECT_EQ(value(DelayAmountL), 0.2f);
    p.setParam(Redo, 1.0f, true, false);
    EXPECT_EQ(value(Bypass), 1.0f);

    // Non-undoable parameters make no entry.
    p.clearUndoHistory();
    // Routing and ShowBaseMenu change without creating an undo entry.
    p.setParam(Routing, 0.5f, true, false);
    p.setParam(ShowBaseMenu, 1.0f, true, false);
    EXPECT_FALSE(p.canUndo());
}

TEST_F(ProcessorParamsTest, TheAudioThreadNeverRunsTheUndoManager)
{
    {
        // While the scope is alive the current thread counts as the audio thread; values are still
        // stored, but nothing touches the undo history.
        const TaJuceProcessorBase::AudioThreadScope audioThread;
        p.setParam(CalculateAlignment, 1.0f, true, false);
        p.setParam(Undo, 1.0f, true, false);
    }
    EXPECT_EQ(value(CalculateAlignment), 1.0f);
    EXPECT_FALSE(p.canUndo());
    EXPECT_EQ(value(Undo), 0.0f);
}

TEST_F(ProcessorParamsTest, ABSwitchesAndUndoRestoresBothSettings)
{
    p.setParam(DelayAmountL, 0.1f, true, false);
    p.setParam(PolarityL, 1.0f, true, false);
    // A reference to set B, so the test can set B directly and read back what the switch does to
    // it.
    auto& b = p.getParamSetB();
    b.params[DelayAmountL].value = 0.3f;
    b.params[PolarityL].value = 0.0f;

    // The same value again swaps nothing.
    p.beginNewTransaction();
    // AB is already 0, so nothing is swapped.
    p.setParam(AB, 0.0f, true, false);
    EXPECT_EQ(value(DelayAmountL), 0.1f);

    p.beginNewTransaction();
    // Switching to 1 swaps the current values with B: the current set takes B's values and B takes
    // the old current values.
    p.setParam(AB, 1.0f, true, false);
    EXPECT_EQ(value(DelayAmountL), 0.3f);
    EXPECT_EQ(value(PolarityL), 0.0f);
    EXPECT_EQ(b.params[DelayAmountL].value, 0.1f);
    EXPECT_EQ(b.params[PolarityL].value, 1.0f);

    // A single undo reverts the swap in both sets and returns AB to 0.
    p.setParam(Undo, 1.0f, true, false);
    EXPECT_EQ(value(DelayAmountL), 0.1f);
    EXPECT_EQ(value(PolarityL), 1.0f);
    EXPECT_EQ(b.params[DelayAmountL].value, 0.3f);
    EXPECT_EQ(value(AB), 0.0f);

    // A to B copies the current values; undo restores B; A is untouched.
    p.beginNewTransaction();
    // AtoB copies the current values into B, and its undo restores B's previous contents without
    // touching the current values.
    p.setParam(AtoB, 1.0f, true, false);
    EXPECT_EQ(b.params[DelayAmountL].value, 0.1f);
    p.setParam(Undo, 1.0f, true, false);
    EXPECT_EQ(b.params[DelayAmountL].value, 0.3f);
    EXPECT_EQ(value(DelayAmountL), 0.1f);
}

TEST_F(ProcessorParamsTest, RecursionGuardReportsAndRecovers)
{
    int depth = 0;
    // Each nested call flips the value, so up to 300 levels of setParam are stacked, enough for
    // the guard to report.
    p.onChange = [&](int index) {
        if (index == CalculateAlignment && depth < 300)
        {
            ++depth;
            p.setParam(CalculateAlignment, depth % 2 ? 1.0f : 0.0f, false, true);
        }
    };

    {
        // Collects debug output only while in scope.
        ScopedDebugCapture debug;
        p.setParam(CalculateAlignment, 1.0f, false, true);
        EXPECT_NE(debug.text().find("ERROR: check for recursion. Your callstack is likely going infinitely recur "
                                    "through setParam. Check that you have proper recursion checks or change your "
                                    "code to avoid this!"),
                  std::string::npos);
        // Meta parameters may be set from inside another change.
        EXPECT_EQ(debug.text().find("without the META flag"), std::string::npos);
    }

    // The guard unwound: a plain change reports nothing.
    p.onChange = [&](int index) {
        // Bypass setting BypassL without the META flag is reported with the chain of display
        // names, outermost first.
        if (index == Bypass)
            p.setParam(BypassL, 1.0f, false, false);
    };
    ScopedDebugCapture debug;
    p.setParam(Bypass, 1.0f, false, false);
    EXPECT_NE(debug.text().find("ERROR: A parameter was changed by another parameter without the META flag set\n"
                                "0: Bypass\n1: Bypass Left\n"),
              std::string::npos)
        << debug.text();
}

TEST_F(ProcessorParamsTest, GesturesFollowTheEditorsEdit)
{
    // A change outside an edit is sent without a gesture.
    p.setParam(DelayAmountL, 0.1f, true, false);
    EXPECT_TRUE(spy.begun.empty());

    // The gestureActive flag stands in for an editor drag on DelayAmountL.
    p.getParam(DelayAmountL).gestureActive = true;
    p.startParameterGesture(DelayAmountL);
    p.setParam(DelayAmountL, 0.2f, true, false);
    p.setParam(PolarityR, 1.0f, true, false);   // a product change during the drag
    p.setParam(PolarityR, 0.0f, true, false);
    p.getParam(DelayAmountL).gestureActive = false;
    p.endParameterGesture(DelayAmountL);

    // PolarityR changed twice during the drag but opened only one gesture, and that gesture closed
    // after DelayAmountL's, in the same order the two gestures began.
    EXPECT_EQ(spy.begun, (std::vector<int> { DelayAmountL, PolarityR }));
    EXPECT_EQ(spy.ended, (std::vector<int> { DelayAmountL, PolarityR }));

    // Non-host parameters never open gestures.
    p.startParameterGesture(Routing);
    p.startParameterGesture(MyGroupID);
    EXPECT_EQ(spy.begun.size(), 2u);
}

TEST_F(ProcessorParamsTest, ProgramsStepAndWrap)
{
    // Without preset files there are 46 built-in programs, each with a non-empty name.
    p.setUsesPresetFiles(false);
    ASSERT_EQ(p.getNumPrograms(), 46);
    for (int i = 0; i < p.getNumPrograms(); ++i)
        EXPECT_TRUE(p.getProgramName(i).isNotEmpty()) << i;

    // Previous from program 0 wraps to 45.
    p.setParam(PresetPrev, 1.0f, true, false);
    EXPECT_EQ(p.getCurrentProgram(), 45);
    p.beginNewTransaction();
    // Next from 45 wraps to 0, and the undo brings back 45.
    p.setParam(PresetNext, 1.0f, true, false);
    EXPECT_EQ(p.getCurrentProgram(), 0);
    p.setParam(Undo, 1.0f, true, false);
    EXPECT_EQ(p.getCurrentProgram(), 45);

    p.setCurrentProgram(46);
    EXPECT_EQ(p.getCurrentProgram(), 45) << "an index out of range applies program 0 but keeps the index";

    p.changeProgramName(3, "Drums");
    EXPECT_EQ(p.getProgramName(3), "Drums");
    // An index past the end reads program 0's name.
    EXPECT_EQ(p.getProgramName(99), p.getProgramName(0));
}

// The editor base: its 30 ms tick under the GUI lock, the GUI update, and the
// bridge from control edits to host gestures, undo steps and setParam.

#include "framework/controls/TaJuceControl.h"
#include "product/CorvaneEditor.h"
#include "product/CorvaneProcessor.h"
#include "support/GuiTestEditor.h"
#include "support/ScopedNoDisplay.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace CorvaneParam;

namespace
{
// Keeps each parameter change and gesture begin or end the processor reports, as "what index"
// strings in arrival order, so tests can check the order of the host calls. Processor-wide changes
// are ignored.
struct HostSpy : juce::AudioProcessorListener
{
    std::vector<std::string> events;
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override { add("changed", index); }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override { add("begin", index); }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override { add("end", index); }
    void add(const char* what, int index) { events.push_back(std::string(what) + " " + std::to_string(index)); }
};

// Members are built in declaration order: the GUI is initialised before the processor, and the
// editor is built on the processor. They are destroyed in reverse, so the editor goes first. The
// spy is attached only in SetUp, so nothing the editor's construction reports shows up in its
// events.
struct EditorBaseTest : ::testing::Test
{
    ScopedNoDisplay noDisplay;
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    CorvaneProcessor processor;
    GuiTestEditor editor { &processor };
    HostSpy spy;

    void SetUp() override { processor.addListener(&spy); }
    void TearDown() override { processor.removeListener(&spy); }
    float value(int index) { return processor.getParam(index).value; }
};

// Holds a lock on another thread until released.
struct LockHolder
{
    // The constructor returns only once the other thread is inside the critical section, so the
    // caller's next line runs with the GUI lock certainly held. The thread takes that lock before
    // the mutex, and it keeps the lock until the destructor sets the release flag.
    explicit LockHolder(juce::CriticalSection& lock)
        : m_thread([this, &lock] {
              const juce::ScopedLock sl(lock);
              std::unique_lock<std::mutex> l(m_mutex);
              m_bHeld = true;
              m_cv.notify_all();
              m_cv.wait(l, [this] { return m_bRelease; });
          })
    {
        std::unique_lock<std::mutex> l(m_mutex);
        m_cv.wait(l, [this] { return m_bHeld; });
    }
    // Sets the release flag under the mutex, wakes the thread and joins it. The critical section
    // is freed when the thread's lambda returns, so the lock is free once the destructor ends.
    ~LockHolder()
    {
        {
            std::lock_guard<std::mutex> l(m_mutex);
            m_bRelease = true;
        }
        m_cv.notify_all();
        m_thread.join();
    }

    // Declared before m_thread so the mutex, condition variable and flags exist before the thread
    // starts and touches them.
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bHeld = false, m_bRelease = false;
    std::thread m_thread;
};
} // namespace

TEST_F(EditorBaseTest, TheTickSkipsItsTurnWhileTheGuiLockIsHeld)
{
    const int updates = editor.m_nGuiUpdates;
    processor.setParamsChanged(true);
    {
        LockHolder holder(editor.m_csGuiLock);
        // Runs on the test thread while the holder's thread owns the lock. If the tick waited for
        // the lock, this call would never return, because the lock is freed only at the end of
        // this scope.
        editor.timerCallback();
        EXPECT_EQ(editor.m_nTicks, 0);
        EXPECT_EQ(editor.m_nGuiUpdates, updates);
        EXPECT_TRUE(processor.haveParamsChanged());
    }
    // The holder is gone, so the lock is free. This tick both counts and runs the update, and the
    // update clears the processor's change flag.
    editor.timerCallback();
    EXPECT_EQ(editor.m_nTicks, 1);
    EXPECT_EQ(editor.m_nGuiUpdates, updates + 1);
    EXPECT_FALSE(processor.haveParamsChanged());

    // Nothing changed: the product's tick runs, the update does not.
    editor.timerCallback();
    EXPECT_EQ(editor.m_nTicks, 2);
    EXPECT_EQ(editor.m_nGuiUpdates, updates + 1);
}

TEST_F(EditorBaseTest, WithoutItsProcessorTheTickDoesNothing)
{
    {
        const juce::ScopedLock sl(editor.m_csGuiLock);
        // Cleared under the GUI lock, which the tick itself takes. The tick then counts nothing
        // and leaves the processor's change flag set.
        editor.m_pProcessor = nullptr;
    }
    processor.setParamsChanged(true);
    editor.timerCallback();
    EXPECT_EQ(editor.m_nTicks, 0);
    EXPECT_TRUE(processor.haveParamsChanged());
}

TEST_F(EditorBaseTest, TheGuiUpdateClearsTheChangeMarksAndTakesTheReadout)
{
    processor.setParam(DelayAmountL, 0.5f, true, false);
    ASSERT_TRUE(processor.getParam(DelayAmountL).changed);
    editor.updateGui();
    // Checks a spread of indices, not only the one that was set, so the update must clear every
    // change mark.
    for (int index : { 0, (int) DelayAmountL, 9, (int) RoutingDefault, (int) AutomationOverride, (int) ShowBaseMenu, (int) GroupReference })
        EXPECT_FALSE(processor.getParam(index).changed) << index;
    // The readout request is used up: it goes back to knNoParam once the editor has taken it.
    EXPECT_EQ(processor.getReadoutParam(), knNoParam);
    EXPECT_EQ(editor.m_strReadout, processor.getParameterName(DelayAmountL) + ": " + processor.getParameterText(DelayAmountL));
    EXPECT_FALSE(processor.haveParamsChanged());
}

TEST_F(EditorBaseTest, ReadoutsOfButtonsShowTheNameAlone)
{
    editor.updateReadout(Undo);
    EXPECT_EQ(editor.m_strReadout, processor.getParameterName(Undo));
    editor.updateReadout(PolarityR);
    EXPECT_EQ(editor.m_strReadout, processor.getParameterName(PolarityR) + ": " + processor.getParameterText(PolarityR));

    editor.m_strReadout = "unchanged";
    // Neither a parameter without a readout nor knNoParam touches the text already shown.
    editor.updateReadout(Routing); // no readout for this one
    editor.updateReadout(knNoParam);
    EXPECT_EQ(editor.m_strReadout, "unchanged");
}

TEST_F(EditorBaseTest, AControlEditBecomesAGestureAnUndoStepAndParameterWrites)
{
    TaJuceControl control("Delay L");
    // Binding registers the control in the editor's list. The edits below go through the editor to
    // the processor.
    control.setHardWiredParam(DelayAmountL, &editor);
    ASSERT_EQ(editor.m_arrHardWiredControls.size(), 1);

    control.editStarted();
    EXPECT_TRUE(processor.getParam(DelayAmountL).gestureActive);
    control.setValue(0.25f, true);
    control.setValue(0.5f, true);
    control.editEnded();

    EXPECT_FLOAT_EQ(value(DelayAmountL), 0.5f);
    EXPECT_FALSE(processor.getParam(DelayAmountL).gestureActive);
    const auto idx = std::to_string((int) DelayAmountL);
    // Two setValue calls inside one edit give begin first, end last and exactly two changes in
    // between.
    EXPECT_EQ(spy.events.front(), "begin " + idx);
    EXPECT_EQ(spy.events.back(), "end " + idx);
    EXPECT_EQ(std::count(spy.events.begin(), spy.events.end(), "changed " + idx), 2);

    // The whole edit is one undo step, named after the control.
    EXPECT_EQ(processor.getUndoDescription(), "Delay L");
    // The parameter started at 0, so undoing the single step restores 0.0.
    processor.undo();
    EXPECT_FLOAT_EQ(value(DelayAmountL), 0.0f);
}

TEST_F(EditorBaseTest, AnInvertedControlWritesAndShowsTheComplement)
{
    TaJuceControl control("Polarity");
    control.m_bInverted = true;
    control.setHardWiredParam(DelayAmountR, &editor);
    // The parameter starts at 0, so the inverted control shows 1 - 0 = 1.0. Writing 0.25 stores 1
    // - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(control.getValue(), 1.0f);

    control.editStarted();
    control.setValue(0.25f, true);
    control.editEnded();
    EXPECT_FLOAT_EQ(value(DelayAmountR), 0.75f);

    processor.setParameter(DelayAmountR, 0.6f); // from the host
    // The tick pushes values into the controls only when the processor reports a change. Without
    // this flag the control would still show 0.25.
    processor.setParamsChanged(true);
    editor.timerCallback();
    EXPECT_FLOAT_EQ(control.getValue(), 0.4f);
}

TEST_F(EditorBaseTest, AnUnboundControlStillOpensAnUndoStep)
{
    TaJuceControl control("Loose Knob");
    // Only a listener, not bound to a parameter, so no gesture reaches the host. The edit still
    // opens and names an undo step.
    control.addListener(&editor);
    control.editStarted();
    control.setValue(0.7f, true);
    EXPECT_TRUE(spy.events.empty());
    // What the product changes during the edit is undone as that edit.
    processor.setParam(DelayAmountR, 0.3f, true, false);
    control.editEnded();
    EXPECT_EQ(processor.getUndoDescription(), "Loose Knob");
    EXPECT_TRUE(editor.m_arrHardWiredControls.isEmpty());
}

TEST_F(EditorBaseTest, BoundControlsAreListedOnceAndForgottenWhenUnboundOrGone)
{
    auto control = std::make_unique<TaJuceControl>("Bypass");
    control->setHardWiredParam(Bypass, &editor);
    // Binding the same control twice, and passing null to setControlHardWired, each leave a single
    // entry.
    control->setHardWiredParam(Bypass, &editor);
    editor.setControlHardWired(control.get());
    editor.setControlHardWired(nullptr);
    EXPECT_EQ(editor.m_arrHardWiredControls.size(), 1);

    control->setHardWiredParam(knNoParam, &editor);
    EXPECT_TRUE(editor.m_arrHardWiredControls.isEmpty());

    control->setHardWiredParam(Bypass, &editor);
    control.reset();
    EXPECT_TRUE(editor.m_arrHardWiredControls.isEmpty());

    // Detached from its editor before it goes, a bound control still leaves
    // the editor's list.
    control = std::make_unique<TaJuceControl>("Bypass");
    control->setHardWiredParam(Bypass, &editor);
    // With its editor pointer cleared, the control must still leave the list when it is destroyed.
    control->setEditor(nullptr);
    control.reset();
    EXPECT_TRUE(editor.m_arrHardWiredControls.isEmpty());
}

TEST_F(EditorBaseTest, ChangingTheProfilingOptionSwitchesTheProfilerAndClosesTheMenu)
{
    // The menu flag is set first so the test can see the profiling edit set it back to 0.
    processor.setParam(ShowBaseMenu, 1.0f, true, false);
    ASSERT_FALSE(processor.getProfiler().m_bEnabled);
    TaJuceControl option("Show profiling");
    option.setHardWiredParam(ShowProfiling, &editor);
    option.editStarted();
    option.setValue(1.0f, true);
    option.editEnded();
    EXPECT_FLOAT_EQ(value(ShowProfiling), 1.0f);
    EXPECT_FLOAT_EQ(value(ShowBaseMenu), 0.0f);
    EXPECT_TRUE(processor.getProfiler().m_bEnabled);
    for (int i = 0; i < processor.getProfiler().getNumItems(); ++i)
        EXPECT_TRUE(processor.getProfiler().getItem(i).m_bEnabled) << i;

    option.editStarted();
    option.setValue(0.0f, true);
    option.editEnded();
    EXPECT_FALSE(processor.getProfiler().m_bEnabled);
}

TEST_F(EditorBaseTest, ReadOnlyCoversTheWindow)
{
    auto& cover = editor.m_btnScreenDisablePlugin;
    EXPECT_FALSE(cover.isVisible());
    // The cover follows the modal state only on the next tick. It then fills the editor and is the
    // last child of the GL component, so it sits on top.
    processor.enterModalState();
    editor.timerCallback();
    EXPECT_TRUE(cover.isVisible());
    EXPECT_EQ(cover.getBounds(), editor.getLocalBounds());
    EXPECT_EQ(editor.m_oglComponent.getChildComponent(editor.m_oglComponent.getNumChildComponents() - 1), &cover);
    processor.exitModalState();
    editor.timerCallback();
    EXPECT_FALSE(cover.isVisible());
}

TEST_F(EditorBaseTest, AddingDrawnComponentsGivesThemTheEditor)
{
    TaOglChildComponent shown("shown"), hidden("hidden");
    // Both calls reparent onto the GL component rather than the editor. They set the component's
    // editor and GL-component pointers. A plain drawn component has no parameter, hence -1.
    editor.addAndMakeVisible(&shown);
    editor.addChildComponent(&hidden);
    EXPECT_EQ(shown.getParentComponent(), &editor.m_oglComponent);
    EXPECT_EQ(hidden.getParentComponent(), &editor.m_oglComponent);
    EXPECT_TRUE(shown.isVisible());
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_EQ(shown.m_pEditor, &editor);
    EXPECT_EQ(hidden.m_pOglComponent, &editor.m_oglComponent);
    EXPECT_EQ(editor.getControlParameterIndex(shown), -1);

    // A resize gives the GL component the editor's full bounds and marks it for re-initialisation.
    editor.setSize(300, 200);
    EXPECT_EQ(editor.m_oglComponent.getBounds(), juce::Rectangle<int>(0, 0, 300, 200));
    EXPECT_TRUE(editor.m_oglComponent.m_bNeedsInit);
}

TEST(CorvaneEditor, TheProcessorOpensItsWindowOnTheEditorBase)
{
    ScopedNoDisplay noDisplay;
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    CorvaneProcessor processor;
    EXPECT_TRUE(processor.hasEditor());
    // createEditor hands back an editor built on TaJuceEditorBase at the product's default size,
    // with its timer running and its GL component ready.
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditor());
    auto* base = dynamic_cast<TaJuceEditorBase*>(editor.get());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(editor->getWidth(), CorvaneEditor::defaultWidth);
    EXPECT_EQ(editor->getHeight(), CorvaneEditor::defaultHeight);
    EXPECT_TRUE(base->m_oglComponent.m_bReady);
    EXPECT_TRUE(base->isTimerRunning());
    EXPECT_EQ(base->m_rectBaseBounds, editor->getLocalBounds());
    EXPECT_FALSE(processor.getParam(DelayAmountL).changed); // shown once by the first update
}

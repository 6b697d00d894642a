#pragma once

#include <JuceHeader.h>

#include "framework/processor/Ramp.h"
#include "framework/processor/TaJuceObserverLevelMeter.h"
#include "framework/processor/TaJuceProcessorBase.h"
#include "product/ControlStripValues.h"
#include "product/CorvaneParameters.h"
#include "product/dsp/CDelayDoubleBufferFilter.h"
#include "product/dsp/CorvaneDelayCalculations.h"

// The product's audio processor: one instance per track.
class CorvaneProcessor : public TaJuceProcessorBase
{
public:
    CorvaneProcessor();
    ~CorvaneProcessor() override;

    const juce::String getName() const override { return "TAVIK Corvane"; }
    void releaseResources() override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // Parameter table
    const juce::String getParameterName(int index) override;
    const juce::String getParameterText(int index) override;
    int getParameterNumSteps(int index) override;
    bool isParameterAutomatable(int index) const override;
    bool isMetaParameter(int index) const override;
    juce::String getParameterTextForValue(int index, float value) override;
    bool getParameterValueForText(int index, const juce::String& text, float& value) override;

    juce::String getParameterIdName(int index) override;
    int getParameterIdFromName(juce::String id) override;
    float getParameterMinValue(int) const override { return 0.0f; }
    float getParameterMaxValue(int) const override { return 1.0f; }
    float getParameterDefaultValue(int) const override { return 0.0f; }
    bool isExcludedFromPreset(int index) const override;
    bool displayReadout(int index) const override;
    bool isUndoable(int index) const override;
    bool shouldAB(int) const override { return true; }
    bool isHostRegisteredParam(int index) const override { return index > 2; }

    void constructorStart() override;
    void constructorEnd() override;
    void destructorStart() override;

    void parameterChanged(int index) override;
    void getPluginSpecificStateInformation(juce::MemoryBlock& out) override;
    void setPluginSpecificStateInformation(const void* data, int size) override;
    juce::File getPresetFileBaseFolder(juce::File base) override;

    void processBlockInner(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void prepareToPlayInner(double sampleRate, int blockSize) override;
    bool updateFilter() override { return true; }
    void timerCallbackInner() override;

    int getPARAM_ShowBaseMenu() const override { return CorvaneParam::ShowBaseMenu; }
    int getPARAM_Undo() const override { return CorvaneParam::Undo; }
    int getPARAM_Redo() const override { return CorvaneParam::Redo; }
    int getPARAM_AB() const override { return CorvaneParam::AB; }
    int getPARAM_AtoB() const override { return CorvaneParam::AtoB; }
    int getPARAM_PresetNext() const override { return CorvaneParam::PresetNext; }
    int getPARAM_PresetPrev() const override { return CorvaneParam::PresetPrev; }
    int getPARAM_ShowProfiling() const override { return CorvaneParam::ShowProfiling; }
    int getPARAM_ExportSupport() const override { return CorvaneParam::ExportSupport; }
    int getPARAM_Routing() const override { return CorvaneParam::Routing; }
    int getPARAM_RoutingDefault() const override { return CorvaneParam::RoutingDefault; }
    int getPARAM_RoutingDefault_7_1() const override { return CorvaneParam::RoutingDefault_7_1; }
    int getPARAM_RoutingDefault_7_1_2() const override { return CorvaneParam::RoutingDefault_7_1_2; }
    int getPARAM_RoutingDefault_7_1_4() const override { return CorvaneParam::RoutingDefault_7_1_4; }
    int getPARAM_TimecodeFramerate() const override { return CorvaneParam::TimecodeFramerate; }
    int getPARAM_TimecodeFramerateDefault() const override { return CorvaneParam::TimecodeFramerateDefault; }
    int getPARAM_ParamMapVersion() const override { return CorvaneParam::ParamMapVersion; }
    int getPARAM_PersistentParamMapVersion() const override { return CorvaneParam::PersistentParamMapVersion; }
    int getPARAM_ResetToPreset() const override { return CorvaneParam::ResetToPreset; }
    int getPARAM_TimecodeSupport() const override { return CorvaneParam::TimecodeSupport; }

    int initPresetsFromPresetStream() override;
    virtual bool isParameterDiscrete(int index) const;

    //==============================================================================
    // Registry and groups
    void addInstance();
    void removeInstance();
    void removeGroupReference(int group);
    bool doesGroupReferenceExist(int group);
    struct ReferenceChannel
    {
        CorvaneProcessor* processor = nullptr;
        int channel = 0;
    };
    ReferenceChannel findGroupReference(int group);

    void setDrawControlGridOnAll(bool on);
    void setUpdateDropdownOnAll(bool on);
    void setUpdateControlGridOnAll(bool on);
    void setFoundUncorrelatedOnAll(bool on);
    void setNeedToUpdateGuiOnAll();
    void setUpdateControlGrid(bool on) { updateControlGrid = on; }
    void setDrawControlGrid(bool on) { drawControlGrid = on; }
    void setUpdateDropdown(bool on) { updateDropdown = on; }
    bool getFoundUncorrelated() const { return foundUncorrelated; }
    void setFoundUncorrelated(bool on) { foundUncorrelated = on; }
    bool getUpdateControlGrid() const { return updateControlGrid; }
    bool getDrawControlGrid() const { return drawControlGrid; }
    bool getUpdateDropdown() const { return updateDropdown; }

    juce::StringArray getGroupDropdownOptions();
    juce::String getCurrentGroupName();
    void setCurrentGroupName(juce::String name);
    bool changeChannelName(ControlStripValues strip);
    juce::Array<ControlStripValues> getGroupChannels(CorvaneProcessor* p);
    bool setDelayParameterFromControls(ControlStripValues strip);
    bool setPolarityParameterFromControls(ControlStripValues strip);
    bool setThisBypassParameterFromControls(ControlStripValues strip);
    void setBypassParameterOnAll(bool on);
    bool changeGroupReference(CorvaneProcessor* p, int channel);
    juce::Array<juce::String> getUncorrelatedTrackNames();

    // Group number (MyGroupID) and reference code (GroupReference) as whole numbers.
    int getGroupId();
    int getReferenceCode();
    const juce::String& getTrackName() const { return trackName; }
    void setTrackName(const juce::String& name) { trackName = name; }
    bool isCoordinator();
    static bool isRegistered(CorvaneProcessor* p);
    // Starts the 50 ms timer of every instance of the process again, all in
    // one go: timers of one period started together come due together, so
    // the host's message thread wakes once per period for all instances
    // rather than once for each.
    static void startTimersTogether();

    //==============================================================================
    // Alignment cycle
    void startListening(int group);
    void stopListening(int group);
    void cancelListening(int group);

    // The coordinator's steps, driven by its 50 ms timer.
    bool doesAlignmentNeedRecalculating();
    void calculateAlignment();
    void applyAlignmentResults();

    int getCapturedSamples() const { return capturedSamples.load(); }
    // Input level of channel 0 or 1, for the editor.
    TaJuceObserverLevelMeter* getLevelMeter(int channel) const
    {
        return (channel == 0 || channel == 1) ? levelMeters[channel].get() : nullptr;
    }
    int getListenState() const { return listenState.load(); }
    bool getIsListening() const { return isListening; }
    bool getCaptureComplete() const { return captureComplete; }
    // Message thread: a calculation was started and its results are not applied yet.
    bool isCalculationPending() const { return calculationPending; }
    bool isCalculationRunning() const { return alignmentCalculator.isThreadRunning(); }

    // The registry lock doubles as the undo lock: parameter reactions take it,
    // so it must always come first.
    juce::CriticalSection& getUndoLock() override;

    // Maps bypass, delay and polarity onto the delay lines and ramps.
    void updateDelayAndPolarityFilters();

private:
    // Group logic reached from the audio thread takes the registry lock only
    // if it is free; otherwise the 50 ms timer does the work.
    void runPendingGroupWork();

    // Updates the targets from the parameters as they are once every thread's
    // change has landed (see parameterChanged).
    void followDelayAndPolarityParams();
    // Counts changes to bypass, delay and polarity (and program switches).
    std::atomic<juce::uint32> m_nDelayPolarityGeneration { 0 };

    TaJuceObserverLevelMeter::Ptr levelMeters[2];
    juce::AudioBuffer<float> captureBuffer;
    // The rate captureBuffer was sized for; 0 before the first preparation.
    double m_dCaptureSampleRate = 0.0;
    AlignmentCalculator alignmentCalculator;
    Ramp polarityRamps[2];
    CDelayDoubleBufferFilter<float> delayLines[2];
    juce::String trackName;
    std::atomic<int> capturedSamples { 0 };
    std::atomic<int> listenState { 0 };
    std::atomic<bool> captureComplete { false };
    int storedGroupId = -1;
    juce::Array<juce::String> uncorrelatedTrackNames;
    // Coordinator only; touched under the registry lock.
    int groupToCalculate = -1;
    bool calculationPending = false;
    bool m_barrGroupsReady[AlignmentCalculator::kNumGroups] = {};
    std::atomic<bool> isListening { false };
    std::atomic<bool> foundUncorrelated { false };
    std::atomic<bool> updateControlGrid { false };
    std::atomic<bool> drawControlGrid { false };
    std::atomic<bool> updateDropdown { false };

    std::atomic<bool> m_bPendingGroupGuiUpdate { false };
    std::atomic<bool> m_bPendingStopListening { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CorvaneProcessor)
};

#pragma once

#include <JuceHeader.h>

#include "framework/processor/AudioBufferDelay.h"
#include "framework/processor/CDelayFilter.h"
#include "framework/processor/TaJuceChannelUser.h"
#include "framework/processor/TaJuceDispatchHandler.h"
#include "framework/processor/TaJuceLoadHistogram.h"
#include "framework/processor/TaJuceParam.h"
#include "framework/processor/TaJucePresetFile.h"
#include "framework/processor/TaJuceProfiler.h"
#include "framework/processor/TaJuceRoutingChooser.h"
#include "framework/processor/TaJuceTimecode.h"

#include <atomic>
#include <thread>

class TaJuceHostParameter;

// The framework's audio processor: the one class between JUCE's processor
// interface and a product's processor. It owns every parameter value, the
// programs, host state, A/B, undo and gestures, wraps the product's
// processing, and calls the product through virtual hooks.
class TaJuceProcessorBase : public juce::AudioProcessor,
                            public juce::Timer,
                            public juce::UndoManager,
                            public TaJuceChannelUser,
                            public CDelayFilter<float>,
                            public TaJuceDispatchHandler::Listener
{
public:
    ~TaJuceProcessorBase() override;

    //==============================================================================
    // JUCE processor interface
    void prepareToPlay(double sampleRate, int blockSize) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool hasEditor() const override { return true; }

    // Host path: JUCE's legacy index-based calls, reached through TaJuceHostParameter.
    float getParameter(int index) override;
    void setParameter(int index, float value) override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& name) override;

    void getStateInformation(juce::MemoryBlock& dest) override;
    void setStateInformation(const void* data, int size) override;

    void numChannelsChanged() override {}
    void numBusesChanged() override {}
    void processorLayoutsChanged() override;

    //==============================================================================
    // Additions to JUCE's processor interface (no-ops unless a product needs them)
    virtual void loadVST3EditControllerState(const void* data, int size);
    virtual void setIsAudiosuite(bool isAudiosuite);
    virtual void prepareOfflineAnalyze();
    virtual void prepareOfflineRender();
    virtual void processBlockOfflineAnalyzeInner(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    virtual void processBlockOfflineRenderInner(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi);
    virtual void postOfflineAnalyze() {}
    virtual void postOfflineRender() {}
    // Makes the host's default of a host parameter the given value.
    virtual void setParameterDefaultValue(int index, float value);

    //==============================================================================
    // Channels
    virtual int getNumChannels() const;

    //==============================================================================
    // Lifecycle hooks, run by the product's constructor and destructor
    virtual void constructorStart() {}
    virtual void constructorEnd() {}
    virtual void destructorStart() {}

    // Calls of outside drivers (offline hosts), selected by `value` when
    // `index` is the vendor key; nothing in a VST3 host reaches them.
    static constexpr int kVendorSpecificKey = 0x54564B51; // "TVKQ"
    virtual int vendorSpecificVST2(int index, int value, void* ptr, float opt);

    // Hooks for outside drivers; nothing in a plug-in host calls them.
    virtual void vendorSpecificGetRenderedFilenameAdd(juce::String& name) const { juce::ignoreUnused(name); }
    virtual void vendorSpecificNewFileLoaded(juce::XmlElement element);
    virtual bool handleCommandLineParameters(const juce::StringArray& tokens) { juce::ignoreUnused(tokens); return true; }

    //==============================================================================
    // Parameter attributes the product supplies
    virtual juce::String getParameterIdName(int index) = 0;
    virtual int getParameterIdFromName(juce::String id) = 0;
    virtual float getParameterMinValue(int index) const = 0;
    virtual float getParameterMaxValue(int index) const = 0;
    virtual float getParameterDefaultValue(int index) const = 0;
    virtual bool isExcludedFromPreset(int index) const = 0;
    virtual bool displayReadout(int index) const = 0;
    virtual bool isUndoable(int index) const = 0;
    virtual bool shouldAB(int index) const = 0;
    virtual bool isHostRegisteredParam(int index) const = 0;
    // Display text of a parameter at a given normalised value (the host asks
    // for texts of values other than the current one).
    virtual juce::String getParameterTextForValue(int index, float value) = 0;
    // The reverse, for text a host sends (a typed value): false when the text
    // names no value of the parameter.
    virtual bool getParameterValueForText(int index, const juce::String& text, float& value) = 0;

    virtual void runDebugChecks() {}
    virtual int getNumPersitentParameters() { return m_nNumPersistentParams; }
    virtual int getNumTransientParameters() { return m_nNumTransientParams; }

    virtual void paramABChanged(float value);
    virtual void paramAtoBChanged(float value);
    virtual void parameterChanged(int index) = 0;

    virtual void logParam(int index);
    virtual int getParamMapVersion() { return 1; }
    virtual int getPersistentParamMapVersion() { return 1; }
    virtual void performParamMappingToNextVersion(int fromVersion) { juce::ignoreUnused(fromVersion); }
    virtual void performPersistentParamMappingToNextVersion(int fromVersion) { juce::ignoreUnused(fromVersion); }
    virtual void setParametersFromParamSet(const SParamSet& set, bool honourExclusion, bool force);

    virtual bool isParameterThatAffectsPresets(int index) { juce::ignoreUnused(index); return true; }
    virtual bool endSetProgram() { return false; }

    // Host state hooks
    virtual void getPluginSpecificStateInformation(juce::MemoryBlock& dest) { juce::ignoreUnused(dest); }
    virtual void setPluginSpecificStateInformation(const void* data, int size) { juce::ignoreUnused(data, size); }
    // A preset's product data goes to setPluginSpecificStateInformation too;
    // while it does, isApplyingPreset() is true, so the product can tell the
    // sound settings a preset carries from what belongs to the project.
    void applyPresetSpecificData(const void* data, int size);
    bool isApplyingPreset() const;
    virtual void getStateInformationInner(juce::XmlElement& xml) { juce::ignoreUnused(xml); }
    virtual void setStateInformationInner(std::unique_ptr<juce::XmlElement>& xml) { juce::ignoreUnused(xml); }
    virtual void writeSessionParamsToPersistent() {}
    virtual void writePersistentParamsToSession() {}
    virtual bool validateParamSetting(int, int, double, double) { return true; }
    virtual bool getShouldSavePluginState() { return true; }

    // Processing hooks
    virtual void processBlockInner(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) = 0;
    virtual void prepareToPlayInner(double sampleRate, int blockSize) { juce::ignoreUnused(sampleRate, blockSize); }
    virtual bool updateFilter() { return true; }
    void timerCallback() override;
    virtual void timerCallbackInner() {}
    // Asks the timer to call updateFilter; callable from any thread.
    void setFilterNeedsUpdating();

    // Special parameters, by the product's index
    virtual int getPARAM_ShowBaseMenu() const = 0;
    virtual int getPARAM_Undo() const = 0;
    virtual int getPARAM_Redo() const = 0;
    virtual int getPARAM_AB() const = 0;
    virtual int getPARAM_AtoB() const = 0;
    virtual int getPARAM_PresetNext() const = 0;
    virtual int getPARAM_PresetPrev() const = 0;
    virtual int getPARAM_ShowProfiling() const = 0;
    virtual int getPARAM_ExportSupport() const = 0;
    virtual int getPARAM_Routing() const = 0;
    virtual int getPARAM_RoutingDefault() const = 0;
    virtual int getPARAM_RoutingDefault_7_1() const = 0;
    virtual int getPARAM_RoutingDefault_7_1_2() const = 0;
    virtual int getPARAM_RoutingDefault_7_1_4() const = 0;
    virtual int getPARAM_TimecodeFramerate() const = 0;
    virtual int getPARAM_TimecodeFramerateDefault() const = 0;
    virtual int getPARAM_ParamMapVersion() const = 0;
    virtual int getPARAM_PersistentParamMapVersion() const = 0;
    virtual int getPARAM_ResetToPreset() const = 0;
    virtual int getPARAM_TimecodeSupport() const = 0;
    virtual int getPARAM_PresetAutomation() const { return knNoParam; }

    // Channel layout and timecode
    virtual int getRouting(int numChannels) const;
    virtual int getRouting(int numChannels);
    virtual int getRoutingForWrapper() const;
    virtual int getRoutingForWrapper(int numChannels) const;
    virtual FrameRateEnum getTimecodeFramerate();
    virtual void setTimecodeFramerate(FrameRateEnum rate);
    juce::String getTimecodeAsString();
    // Refreshes the timeline and play state from the host's play head.
    void UpdateTimecode(juce::AudioBuffer<float>* buffer);

    // Preset files (programs backed by files). Without preset files the
    // programs are the 46 parameter sets.
    virtual juce::File getPresetFileBaseFolder(juce::File base) { return base; }
    virtual bool setFirstPresetCurrentlyActive();
    // Makes (folder, name) the active preset, reads and applies it.
    virtual bool setCurrentlyActivePreset(const juce::String& folder, const juce::String& name);
    // Reads the active preset's file into the preset object; nothing is applied.
    virtual bool loadCurrentlyActivePreset();
    virtual bool loadAndWriteCurrentlyActivePreset();
    // Step the active preset inside its folder; nothing is read.
    virtual void setCurrentlyActiveToNextPreset();
    virtual void setCurrentlyActiveToPreviousPreset();
    // Step, then read and apply.
    virtual bool nextPresetFile();
    virtual bool prevPresetFile();
    // The parameters no longer match the values the active preset's file held.
    virtual bool hasParameterChangedFromMostRecentPreset();
    virtual bool shouldParamChangeBeIndicated(int index) { juce::ignoreUnused(index); return true; }
    // Lets a product adapt a preset document before it is read.
    virtual bool checkAndModifyPreset(std::unique_ptr<juce::XmlElement>& xml) { juce::ignoreUnused(xml); return false; }

    void setUsesPresetFiles(bool usesPresetFiles) { m_bUsesPresetFiles = usesPresetFiles; }
    bool usesPresetFiles() const { return m_bUsesPresetFiles; }
    // Called when the host lays out the buses before any state was restored:
    // "Default" in the top folder, or else the first preset.
    void setupDefaultPreset();
    void setDefaultCurrentlyActive();
    // Writes the current values as "Default" in the top user folder, creating
    // the folder when needed; false (logged) when it could not be written.
    bool saveDefaultPresetFile();
    TaJucePresetFile& getCurrentPresetFile() { return m_currentPresetFile; }
    // Folder (file-name form) and display name of the active preset file.
    virtual juce::String getCurrentPresetFolder() const { return m_currentPresetFile.getFolder(); }
    virtual juce::String getCurrentPresetName() const
    {
        return TaJucePresetFile::convertFilenameToDisplay(m_currentPresetFile.getName());
    }
    // Host state named a preset file: make it the active one and read it
    // (preset-file mode only). True when the state's preset was taken.
    virtual bool restorePresetFileFromState(const juce::String& folder, const juce::String& file);

    //==============================================================================
    // Stored defaults: one set of host-parameter defaults in per-user storage
    virtual void preStoreCurrentParamsAsDefault() {}
    virtual void storeCurrentParamsAsDefault();
    virtual void postStoreCurrentParamsAsDefault() {}
    virtual void preRestoreDefaultParams() {}
    // True when at least one stored default was applied.
    virtual bool restoreDefaultParams();
    virtual void postRestoreDefaultParams() {}
    bool hasRegDefaultParams();
    void deleteRegDefaultParams();
    // The product declares its read-only preset folders and switches preset
    // files on here; the base does nothing.
    virtual int initPresetsFromPresetStream() { return 0; }
    // The start-up sequence the product's constructor runs once its
    // parameters are registered and its hooks have run: stored defaults
    // (migrated into the "Default" preset file in preset-file mode, else
    // copied into the user programs), the B setting, and a refresh of every
    // parameter.
    void initialiseDefaultsAndPrograms();

    virtual void audioSuiteStateChanged() {}

    //==============================================================================
    // Dispatch-listener operations
    void newPresetLoaded() override {}
    void showBaseMenu() override;
    void notifyNewFile() override {}
    void notifyAnalysisStarted() override {}
    void notifyRenderStarted() override {}
    void notifyCancel() override {}
    void enterModalState() override { m_bInModalState = true; }
    void exitModalState() override { m_bInModalState = false; }
    void parseCommandLine(const char* text) override;
    void setInStandalone() override { m_bInStandalone = true; }
    void passReadyFunction(void (*function)(int*)) override;
    void passLogFunction(void (*)(juce::CharPointer_UTF8, unsigned long)) override {}
    void passParamDumpFunction(void (*function)(juce::CharPointer_UTF8, unsigned long)) override;
    void passFinishFunction(void (*)(int*)) override {}
    void performResize(juce::Point<int>* size, bool* fullScreen) override;

    //==============================================================================
    // Parameter store
    SParam& getParam(int index);
    void initNormalParam(juce::String name, int index, float defaultValue);
    void initPersistentParam(juce::String key, int index, float defaultValue);
    void initTransientParam(juce::String name, int index, float defaultValue);
    void undoActionSetParam(int index, float value, bool notifyHost);
    void storePersistentParam(int index, float value, bool force);
    void parameterChangedOuter(int index);
    void refreshAllParams();
    void notifyHostThatAllParamsHaveBeenTouched();

    // Internal write path
    void setParam(int index, float value, bool notifyHost, bool force);
    void startParameterGesture(int index);
    void endParameterGesture(int index);
    void setParamSetFromParameters(SParamSet& set);

    // Host state parts
    void getParamsAsXml(juce::MemoryBlock& dest);
    void setParamsFromXml(const void* data, int size);
    void checkParamMapVersionCompatibility();
    void checkPersistentParamMapVersion();

    bool isInModalState() const { return m_bInModalState; }
    int getProcessingMode() const { return m_nProcessingMode; }
    const juce::String& getPluginFormatName() const { return m_strPluginFormatName; }
    const juce::String& getCurrentFilePath() const { return m_strCurrentFilePath; }
    bool isInStandalone() const { return m_bInStandalone; }
    bool isAudiosuite() const { return m_bIsAudiosuite; }
    bool hostIsPlaying() const { return m_bHostIsPlaying; }
    bool haveParamsChanged() const { return m_bParamsChanged; }
    void setParamsChanged(bool changed) { m_bParamsChanged = changed; }
    int getReadoutParam() const { return m_nReadoutParam; }
    SParamSet& getParamSetB() { return m_paramSetB; }
    SParamSet& getMostRecentPresetParams() { return m_mostRecentPresetParams; }
    SParamSet& getProgramSet(int program);
    TaJuceProfiler& getProfiler() { return m_profiler; }
    TaJuceLoadHistogram& getLoadHistogram() { return m_loadHistogram; }
    int getLastBlockSize() const { return m_nLastBlockSize; }
    bool hasSupportLogger() const { return m_supportLogger != nullptr; }

    // The host is Pro Tools (its modifier keys and automation rules differ).
    static bool amInProTools();

    // Choices of the host timecode support setting.
    static const juce::StringArray s_arrstrTimecodeSupport;

    // Process-wide count of live processors.
    static std::atomic<int> processorCount;

    // Marks the calling thread as the audio thread for the scope's lifetime:
    // the internal write path then stores directly and never runs the undo
    // manager, which allocates and posts messages.
    struct AudioThreadScope
    {
        AudioThreadScope() noexcept;
        ~AudioThreadScope() noexcept;
        const bool m_bWasOnAudioThread;
    };
    static bool isOnAudioThread() noexcept;

protected:
    TaJuceProcessorBase();

    // Cuts an open editor off this processor; a product calls it first in its
    // destructor, before its own members go.
    void detachEditor();

    static BusesProperties getIOLayout();

    // Scalar state
    bool m_bInModalState = false;
    juce::String m_strCurrentFilePath;
    int m_nProcessingMode = 100;
    bool m_bInStandalone = false;
    int m_nNumNormalParams = 0;
    int m_nNumPersistentParams = 0;
    int m_nNumTransientParams = 0;
    TaJuceRelaxed<int> m_nReadoutParam { knNoParam };
    bool m_bParamMapVersionLoaded = false;
    bool m_bPersistentParamMapVersionStored = false;
    float m_fParamChangeThreshold = 1e-5f;

    // Host gestures
    juce::Array<int> m_arrnSecondaryGestureParams;
    juce::CriticalSection m_secondaryGestureLock;
    juce::Array<int> m_arrnGestureParams;
    juce::CriticalSection m_gestureLock;

    // Programs and parameter sets
    int m_nNumPrograms = knNumProgramSets;
    int m_nNumFactoryPrograms = 0;
    int m_nNumUserPrograms = 0;
    // Read by the audio thread on every parameter access while a restore on
    // the message thread may switch it.
    std::atomic<int> m_nCurrentProgram { 0 };
    SParamSet m_programs[knNumProgramSets];
    SParamSet m_transientParams;
    SParamSet m_persistentParams;
    SParamSet m_paramSetB;
    SParamSet m_mostRecentPresetParams;
    SParam m_spareParam;
    bool m_bUsesPresetFiles = false;
    bool m_bInitialiseUserPrograms = true;
    TaJucePresetFile m_currentPresetFile;
    TaJuceRelaxed<bool> m_bParamsChanged { true };

    // Host state
    juce::CriticalSection m_stateLock;
    // Guards the programs' names, which a host's save reads on its own thread
    // while the message thread renames. Not m_stateLock: a preset step undone
    // under the undo lock renames the program, and a save takes the registry
    // lock inside m_stateLock, so the two would be taken in opposite orders.
    // Held only around the name itself, never while taking another lock.
    juce::CriticalSection m_programNameLock;
    bool m_bLoadedFromPrevHeld = false;
    juce::MemoryBlock m_loadedFromPrev;
    bool m_bStateRestored = false;
    // processorLayoutsChanged has run at least once.
    bool m_bLayoutsApplied = false;

    // Processing
    TaJuceRelaxed<bool> m_bHostIsPlaying { false };
    // The input, kept so the host bypass can output it delayed by the latency.
    AudioBufferDelay m_dryDelay;
    juce::CriticalSection m_undoLock;
    // The lock held while the undo manager is used. A product whose parameter
    // reactions take a lock of its own returns that lock here, so both are
    // always taken in the same order.
    virtual juce::CriticalSection& getUndoLock() { return m_undoLock; }
    std::atomic<int> m_nFilterUpdateState { 1 };
    int m_nWrapperType = 0;
    juce::String m_strPluginFormatName;
    TaJuceRelaxed<int> m_nLastBlockSize { 0 };
    bool m_bIsAudiosuite = false;

    // Timeline of the current block (offline passes and timecode display)
    double m_dOfflineStartTime = 0.0;
    TaJuceRelaxed<double> m_dBlockStartTime { 0.0 };
    TaJuceRelaxed<double> m_dBlockEndTime { 0.0 };
    TaJuceRelaxed<juce::int64> m_nBlockStartSample { 0 };
    TaJuceRelaxed<int> m_nBlockLength { 0 };
    TaJuceRelaxed<juce::int64> m_nSampleCounter { 0 };

    TaJuceProfiler m_profiler;
    TaJuceLoadHistogram m_loadHistogram;
    std::unique_ptr<juce::FileLogger> m_supportLogger;

private:
    friend class TaJuceHostParameter;
    friend class TaJuceEditorBase; // takes the readout parameter in its GUI update

    // The recursion guard of setParam, one per thread that is inside setParam
    // of this processor at the moment (the message thread, a host thread, the
    // audio threads of this and of other instances). A thread claims a free
    // guard without locking or allocating and gives it back when its outermost
    // call returns; with every guard taken a call runs unguarded.
    struct SetParamGuard
    {
        std::atomic<std::thread::id> owner {};
        bool m_bInSetParam = false;
        bool m_bSetParamIsMeta = false;
        int m_arrnSetParamStack[256] = {};
        int m_nSetParamDepth = 0;
    };
    static constexpr int knNumSetParamGuards = 8;
    SetParamGuard m_setParamGuards[knNumSetParamGuards];
    // The calling thread's guard, claimed when it has none; null when all are taken.
    SetParamGuard* claimSetParamGuard(bool& claimedNow) noexcept;


    bool isButtonParameter(int index) const;
    void handleButtonParameter(int index, float value);
    void performUndoable(juce::UndoableAction* action);
    int currentProgramSlotIndex() const noexcept;
    TaJuceHostParameter* getHostParameter(int index) const;
    TaJuceRoutingChooser::Context getRoutingContext() const;
    // The block's processing; a bypassed block always keeps its input in the
    // dry path, an ordinary one only while there is a latency.
    void runBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);
    void keepDryPathInStep();
    void updateTimecodeFrom(const juce::Optional<juce::AudioPlayHead::PositionInfo>& position,
                            const juce::AudioBuffer<float>* buffer);
    void copyFirstChannelToSecondForMonoIn(juce::AudioBuffer<float>& buffer);
    TaJuceRoutingChooser::StoredDefaults getStoredRoutingDefaults() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TaJuceProcessorBase)
};

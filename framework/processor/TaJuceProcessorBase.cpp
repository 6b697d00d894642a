/*
 * Builds and tears down the framework processor, marks audio threads, reacts to bus layouts, and
 * serves routing, timecode and dispatch-listener requests. The constructor counts the instance,
 * registers it with the app log, opens a support log only when stored data requests one, and notes
 * a stored persistent map version other than 1. The destructor cuts off the editor first and then
 * undoes the registration and counting. processorLayoutsChanged forks: after a state restore it
 * re-reads the active preset; otherwise it sets up the default preset and makes the current values
 * the host defaults. The routing and timecode getters read parameters, delegate the choice, and
 * store a corrected value back through setParam.
 */
#include "framework/processor/TaJuceProcessorBase.h"

#include "framework/gui/TaJuceEditorBase.h"
#include "framework/processor/TaJuceAppLog.h"
#include "framework/processor/TaJuceConfig.h"
#include "framework/processor/TaJuceHostParameter.h"
#include "framework/processor/TaJuceIdentity.h"
#include "framework/processor/TaJucePersistentStorage.h"
#include "framework/processor/TaJuceSupportLog.h"

// Incremented in the constructor and decremented in the destructor.
std::atomic<int> TaJuceProcessorBase::processorCount { 0 };
const juce::StringArray TaJuceProcessorBase::s_arrstrTimecodeSupport { "Detect", "Off", "On" };

namespace
{
// False on every thread until an AudioThreadScope sets it for that thread.
thread_local bool t_bOnAudioThread = false;
}

// The previous value is kept so nested scopes restore it correctly: an inner scope ending inside
// an outer one leaves the flag true.
TaJuceProcessorBase::AudioThreadScope::AudioThreadScope() noexcept : m_bWasOnAudioThread(t_bOnAudioThread)
{
    t_bOnAudioThread = true;
}

TaJuceProcessorBase::AudioThreadScope::~AudioThreadScope() noexcept
{
    t_bOnAudioThread = m_bWasOnAudioThread;
}

bool TaJuceProcessorBase::isOnAudioThread() noexcept
{
    return t_bOnAudioThread;
}

//==============================================================================
juce::AudioProcessor::BusesProperties TaJuceProcessorBase::getIOLayout()
{
    const auto& config = TaJuceConfig::get();
    return BusesProperties()
        .withInput("Input1", juce::AudioChannelSet::canonicalChannelSet(config.numInputChannels), true)
        .withOutput("Output1", juce::AudioChannelSet::canonicalChannelSet(config.numOutputChannels), true);
}

// The undo manager is created with at most 30000 units and at least 30 transactions kept.
TaJuceProcessorBase::TaJuceProcessorBase()
    : juce::AudioProcessor(getIOLayout()),
      juce::UndoManager(30000, 30)
{
    m_nWrapperType = (int) wrapperType;
    ++processorCount;
    m_strPluginFormatName = TaJuceAppLog::getPluginFormatName(wrapperType);

    disableNonMainBuses();

    // Binds the preset object to this processor with an empty folder and name before any preset is
    // chosen.
    m_currentPresetFile.init(this, {}, {});

    // Sized to the current channel count and latency, so that a bypassed block can output its
    // input delayed.
    m_dryDelay.setNumChannels(getNumChannels());
    m_dryDelay.setLatency(getLatencySamples());

    int numBytes = 0;
    const auto* stored = TaJucePersistentStorage::QueryStoredPluginBinary("ExportSupport", &numBytes);
    // The support log is opened only when the stored "ExportSupport" data asks for it.
    if (TaJuceSupportLog::isRequested(stored, numBytes))
        m_supportLogger = TaJuceSupportLog::open(getPluginShortName(2));

    TaJuceAppLog::addUser(getPluginShortName(-1), getPluginVersionString(), wrapperType);

    float persistentVersion = 0.0f;
    // The flag is set only when a value was stored and it differs from 1.0; a missing value leaves
    // it false.
    if (TaJucePersistentStorage::QueryStoredPluginParamValue("PersistentParamMapVersion", persistentVersion)
        && persistentVersion != 1.0f)
        m_bPersistentParamMapVersionStored = true;
}

void TaJuceProcessorBase::detachEditor()
{
    // An editor still open must not reach this processor any more.
    if (auto* editor = dynamic_cast<TaJuceEditorBase*>(getActiveEditor()))
        editor->detachProcessor();
}

TaJuceProcessorBase::~TaJuceProcessorBase()
{
    // Runs first, so an open editor no longer reaches the processor while the rest is torn down.
    detachEditor();
    TaJuceAppLog::removeUser();
    --processorCount;
    m_supportLogger.reset();
}

bool TaJuceProcessorBase::amInProTools()
{
    return TaJuceHostIsProTools();
}

//==============================================================================
int TaJuceProcessorBase::getNumChannels() const
{
    // The larger of the two totals; for example, 2 inputs and 6 outputs give 6.
    return juce::jmax(getTotalNumInputChannels(), getTotalNumOutputChannels());
}

void TaJuceProcessorBase::processorLayoutsChanged()
{
    m_bLayoutsApplied = true;
    // State was restored, so the active preset named in it is read again and its name is given to
    // the current program.
    if (m_bStateRestored)
    {
        loadCurrentlyActivePreset();
        // Without an active preset the restored program keeps its own name.
        if (getCurrentPresetName().isNotEmpty())
        {
            changeProgramName(getCurrentProgram(), getCurrentPresetName());
            updateHostDisplay();
        }
        // Returning here keeps the restored values from becoming the parameters' defaults.
        return;
    }

    // No state was restored, so the default preset is set up and each parameter's current value
    // becomes its host default.
    setupDefaultPreset();
    bool defaultsMoved = false;
    for (int i = 0; i < getNumParameters(); ++i)
    {
        const auto* param = getHostParameter(i);
        // The old default is captured so that only a real change triggers the host notification; a
        // null parameter never counts as a change.
        const float before = param != nullptr ? param->getDefaultValue() : 0.0f;
        setParameterDefaultValue(i, getParameter(i));
        defaultsMoved = defaultsMoved || (param != nullptr && param->getDefaultValue() != before);
    }
    {
        // Cleared under the undo lock, so the default setup cannot be undone.
        const juce::ScopedLock lock(getUndoLock());
        clearUndoHistory();
    }

    // Hosts read a parameter's default once; without this their "reset to
    // default" would still use the value from registration.
    if (defaultsMoved)
        updateHostDisplay(juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged(true));
}

void TaJuceProcessorBase::setParameterDefaultValue(int index, float value)
{
    // An out-of-range index, or a parameter that is not a TaJuceHostParameter, changes nothing.
    if (auto* param = getHostParameter(index))
        param->setDefaultValue(value);
}

TaJuceHostParameter* TaJuceProcessorBase::getHostParameter(int index) const
{
    const auto& params = getParameters();
    if (index < 0 || index >= params.size())
        return nullptr;
    // dynamic_cast returns null for any other parameter type.
    return dynamic_cast<TaJuceHostParameter*>(params[index]);
}

void TaJuceProcessorBase::loadVST3EditControllerState(const void* data, int size)
{
    // Null or empty data is ignored; otherwise the product hook runs under m_stateLock.
    if (data == nullptr || size == 0)
        return;
    const juce::ScopedLock lock(m_stateLock);
    setPluginSpecificStateInformation(data, size);
}

namespace
{
// Which processor the calling thread is applying a preset to, if any: a host
// restoring state on another thread meanwhile is not mistaken for a preset.
thread_local const TaJuceProcessorBase* t_pApplyingPresetTo = nullptr;
}

void TaJuceProcessorBase::applyPresetSpecificData(const void* data, int size)
{
    // The setter restores the previous value when it goes out of scope, even when applications
    // nest on one thread.
    const juce::ScopedValueSetter<const TaJuceProcessorBase*> applying(t_pApplyingPresetTo, this);
    setPluginSpecificStateInformation(data, size);
}

bool TaJuceProcessorBase::isApplyingPreset() const
{
    // True only on the applying thread and only for this processor, so another instance on the
    // same thread sees false.
    return t_pApplyingPresetTo == this;
}

void TaJuceProcessorBase::setIsAudiosuite(bool isAudiosuite)
{
    // An unchanged value does not call audioSuiteStateChanged.
    if (isAudiosuite == m_bIsAudiosuite)
        return;
    m_bIsAudiosuite = isAudiosuite;
    audioSuiteStateChanged();
}

void TaJuceProcessorBase::vendorSpecificNewFileLoaded(juce::XmlElement element)
{
    // Only FILEDETAILS elements are used; a missing attribute yields an empty string and clears
    // the path.
    if (element.hasTagName("FILEDETAILS"))
        m_strCurrentFilePath = element.getStringAttribute("FULLPATHNAME");
}

//==============================================================================
void TaJuceProcessorBase::showBaseMenu()
{
    // The menu is requested by setting its parameter to 1, with the host notified and no forcing.
    setParam(getPARAM_ShowBaseMenu(), 1.0f, true, false);
}

void TaJuceProcessorBase::parseCommandLine(const char* text)
{
    juce::StringArray tokens;
    // Null text is treated as empty. Tokens are split on commas, and double quotes keep commas
    // inside a token.
    tokens.addTokens(juce::String::fromUTF8(text != nullptr ? text : ""), ",", "\"");
    handleCommandLineParameters(tokens);
}

void TaJuceProcessorBase::passReadyFunction(void (*function)(int*))
{
    // The callback is invoked at once with a null argument.
    if (function != nullptr)
        function(nullptr);
}

void TaJuceProcessorBase::passParamDumpFunction(void (*function)(juce::CharPointer_UTF8, unsigned long))
{
    if (function == nullptr)
        return;

    juce::String dump = "ParameterID | Parameter Name: Display Value \n  Normal Parameters \n";
    for (int i = 0; i < getNumParameters(); ++i)
        dump << getParameterID(i) << " | " << getParameterName(i) << ": " << getParameterText(i) << "\n";
    dump << "Persistent Parameters: \n";
    // Persistent parameters start at knPersistentParamBase, and their numeric index is printed in
    // place of an ID.
    for (int i = knPersistentParamBase; i < knPersistentParamBase + getNumPersitentParameters(); ++i)
        dump << juce::String(i) << " | " << getParameterName(i) << ": " << getParameterText(i) << "\n";

    const auto utf8 = dump.toUTF8();
    // The UTF-8 pointer stays valid while dump is alive; the byte count excludes the terminating
    // null.
    function(utf8, (unsigned long) dump.getNumBytesAsUTF8());
}

void TaJuceProcessorBase::performResize(juce::Point<int>* size, bool* fullScreen)
{
    // A null size, no active editor or no peer means nothing happens; a null fullScreen counts as
    // false.
    if (size == nullptr)
        return;
    if (auto* editor = getActiveEditor())
        if (auto* peer = editor->getPeer())
            peer->setBounds({ 0, 0, size->x, size->y }, fullScreen != nullptr && *fullScreen);
}

//==============================================================================
TaJuceRoutingChooser::Context TaJuceProcessorBase::getRoutingContext() const
{
    TaJuceRoutingChooser::Context context;
    context.eWrapperType = wrapperType;
    context.eHost = TaJuceRoutingChooser::getHostKind(juce::PluginHostType());
    // Only the first input bus is checked for the SDDS 7.1 layout.
    if (const auto* bus = getBus(true, 0))
        context.bFirstInputIs7point1SDDS = bus->getCurrentLayout() == juce::AudioChannelSet::create7point1SDDS();
    return context;
}

TaJuceRoutingChooser::StoredDefaults TaJuceProcessorBase::getStoredRoutingDefaults() const
{
    // getParam is not const, so the routing defaults are read through a const_cast.
    auto* self = const_cast<TaJuceProcessorBase*>(this);
    TaJuceRoutingChooser::StoredDefaults defaults;
    defaults.fRoutingDefault = self->getParam(getPARAM_RoutingDefault()).value;
    defaults.fRoutingDefault_7_1 = self->getParam(getPARAM_RoutingDefault_7_1()).value;
    defaults.fRoutingDefault_7_1_2 = self->getParam(getPARAM_RoutingDefault_7_1_2()).value;
    return defaults;
}

int TaJuceProcessorBase::getRouting(int numChannels) const
{
    auto* self = const_cast<TaJuceProcessorBase*>(this);
    // -1 selects the current channel count.
    const int channels = numChannels == -1 ? getNumChannels() : numChannels;
    return TaJuceRoutingChooser::getRouting(self->getParam(getPARAM_Routing()).value, channels,
                                            getRoutingContext(), getStoredRoutingDefaults());
}

int TaJuceProcessorBase::getRouting(int numChannels)
{
    // The const overload picks the routing; this overload then stores a corrected value when the
    // chooser asks for one.
    const int routing = static_cast<const TaJuceProcessorBase*>(this)->getRouting(numChannels);
    float newValue = 0.0f;
    if (TaJuceRoutingChooser::needsRoutingWriteBack(getParam(getPARAM_Routing()).value, routing, newValue))
        setParam(getPARAM_Routing(), newValue, true, false);
    return routing;
}

int TaJuceProcessorBase::getRoutingForWrapper() const
{
    return getRoutingForWrapper(getNumChannels());
}

int TaJuceProcessorBase::getRoutingForWrapper(int numChannels) const
{
    return TaJuceRoutingChooser::getRoutingForWrapper(numChannels, getRoutingContext());
}

FrameRateEnum TaJuceProcessorBase::getTimecodeFramerate()
{
    bool writeBack = false;
    const auto rate = resolveTimecodeFramerate(getParam(getPARAM_TimecodeFramerate()).value,
                                               getParam(getPARAM_TimecodeFramerateDefault()).value, writeBack);
    // The resolver sets writeBack when the stored rate should be replaced by the resolved one.
    if (writeBack)
        setParam(getPARAM_TimecodeFramerate(), frameRateToParamValue(rate), true, false);
    return rate;
}

void TaJuceProcessorBase::setTimecodeFramerate(FrameRateEnum rate)
{
    setParam(getPARAM_TimecodeFramerate(), frameRateToParamValue(rate), true, false);
}

juce::String TaJuceProcessorBase::getTimecodeAsString()
{
    // Uses the start time of the most recent block.
    return ::getTimecodeAsString(m_dBlockStartTime, getTimecodeFramerate());
}

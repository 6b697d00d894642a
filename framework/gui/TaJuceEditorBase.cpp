#include "framework/gui/TaJuceEditorBase.h"

#include "framework/gui/TaJuceDiagnostics.h"
#include "framework/processor/TaJucePersistentStorage.h"
#include "framework/processor/TaJuceProcessorBase.h"

#include <cmath>

TaJuceEditorBase::TaJuceEditorBase(TaJuceProcessorBase* processor)
    : juce::AudioProcessorEditor(processor)
{
    m_oglComponent.setName("Base OpenGL Component");
    juce::Component::addAndMakeVisible(m_oglComponent);
    m_oglComponent.setEditor(this);
    m_menu.setEditor(this);

    m_btnScreenDisablePlugin.setEditor(this);
    m_btnScreenDisablePlugin.setButtonColour(juce::Colours::transparentBlack, TaJuceButton::eImageAll);
    moveToFrontOfCanvas(m_btnScreenDisablePlugin);
    m_btnScreenDisablePlugin.setEditor(this);
    m_btnScreenDisablePlugin.setVisible(false);

    m_pProcessor = processor;

    // The profiling overlay shows these in every frame; the file is looked at here, not there.
    const auto pluginFile = juce::File::getSpecialLocation(juce::File::currentApplicationFile);
    m_strPluginPath = pluginFile.getFullPathName();
    m_strPluginTimeStamp = pluginFile.getLastModificationTime().toString(true, true, true, true);
}

TaJuceEditorBase::InputWatcher::InputWatcher(TaJuceEditorBase& editor) : m_editor(editor)
{
    m_editor.addMouseListener(this, true);
    m_editor.addKeyListener(this);
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

TaJuceEditorBase::InputWatcher::~InputWatcher()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    m_editor.removeKeyListener(this);
    m_editor.removeMouseListener(this);
}

bool TaJuceEditorBase::InputWatcher::keyPressed(const juce::KeyPress&, juce::Component*)
{
    m_editor.m_oglComponent.requestFrame();
    return false;
}

bool TaJuceEditorBase::InputWatcher::keyStateChanged(bool, juce::Component*)
{
    m_editor.m_oglComponent.requestFrame();
    return false;
}

TaJuceEditorBase::~TaJuceEditorBase()
{
    stopGuiUpdateTimerForGood();
    // No frame and no GUI update may be running while the members go.
    m_oglComponent.stopRenderThread();
    const juce::ScopedLock sl(m_oglComponent.m_csRenderLock);
    // The menu's switches are in the list of bound controls, which goes
    // before the menu does.
    m_menu.detachFromEditor();
}

void TaJuceEditorBase::changeComponentTree(const std::function<void()>& change)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const juce::ScopedLock sl(m_oglComponent.m_csRenderLock);
    if (change)
        change();
    m_oglComponent.requestFrame();
}

void TaJuceEditorBase::moveToFrontOfCanvas(TaOglChildComponent& child)
{
    changeComponentTree([&] {
        m_oglComponent.removeChildComponent(&child);
        m_oglComponent.addAndMakeVisible(child);
    });
}

void TaJuceEditorBase::addAndMakeVisible(TaOglChildComponent* child, int zOrder)
{
    jassert(child != nullptr);
    // The editor is handed over under the lock too: a frame may draw the
    // child as soon as it is on the canvas.
    changeComponentTree([&] {
        m_oglComponent.removeChildComponent(child);
        m_oglComponent.addAndMakeVisible(child, zOrder);
        child->setEditor(this);
    });
}

void TaJuceEditorBase::addChildComponent(TaOglChildComponent* child, int zOrder)
{
    jassert(child != nullptr);
    changeComponentTree([&] {
        m_oglComponent.addChildComponent(child, zOrder);
        child->setEditor(this);
    });
}

void TaJuceEditorBase::detachProcessor()
{
    // The tick runs under the GUI lock and frames under the render lock:
    // with both held none of them is using the processor.
    const juce::ScopedLock gui(m_csGuiLock);
    const juce::ScopedLock render(m_oglComponent.m_csRenderLock);
    m_pProcessor = nullptr;
}

// Render thread.
void TaJuceEditorBase::requestGuiUpdateTimer()
{
    if (! m_bGuiTimerStarted.load() && ! m_bTearingDown.load())
        m_guiTimerStarter.triggerAsyncUpdate();
}

bool TaJuceEditorBase::isWindowAnimating()
{
    if (! m_bGuiTimerStarted.load() && ! m_bTearingDown.load())
        return true;
    if (m_bDiagnosticsShown.load() || isMouseButtonDown(true) || m_menu.isActive())
        return true;
    return TaOglChildComponent::isAnyChildPictureAnimating(m_oglComponent);
}

void TaJuceEditorBase::GuiTimerStarter::handleAsyncUpdate()
{
    if (m_editor.m_bTearingDown.load())
        return;
    if (! m_editor.isTimerRunning())
        m_editor.startGuiUpdateTimer();
    m_editor.m_bGuiTimerStarted = true;
}

void TaJuceEditorBase::stopGuiUpdateTimerForGood()
{
    m_bTearingDown = true;
    m_guiTimerStarter.cancelPendingUpdate();
    stopTimer();
}

void TaJuceEditorBase::setControlHardWired(TaJuceControl* control)
{
    if (control == nullptr)
        return;
    const bool listed = m_arrHardWiredControls.contains(control);
    if (listed && control->m_nParamIndex == knNoParam)
        m_arrHardWiredControls.removeFirstMatchingValue(control);
    else if (! listed && control->m_nParamIndex != knNoParam)
        m_arrHardWiredControls.add(control);
}

void TaJuceEditorBase::updateReadout(int paramIndex)
{
    auto* processor = m_pProcessor;
    if (paramIndex == knNoParam || processor == nullptr || ! processor->displayReadout(paramIndex))
        return;

    auto text = processor->getParameterName(paramIndex);
    // Buttons have no value worth showing.
    if (paramIndex != processor->getPARAM_Undo() && paramIndex != processor->getPARAM_Redo()
        && paramIndex != processor->getPARAM_PresetNext() && paramIndex != processor->getPARAM_PresetPrev())
        text << ": " << processor->getParameterText(paramIndex);
    updateReadoutInner(text, paramIndex);
}

void TaJuceEditorBase::parentHierarchyChanged()
{
#if JUCE_MAC
    // These hosts lose keyboard focus to a window that comes to the front on a click.
    juce::PluginHostType host;
    if (host.isCubase() || host.isNuendo() || host.isWavelab())
        if (auto* top = getTopLevelComponent())
            top->setBroughtToFrontOnMouseClick(false);
#endif
}

void TaJuceEditorBase::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::grey);
}

void TaJuceEditorBase::resized()
{
    {
        // Frames read the canvas's bounds for their projection.
        const juce::ScopedLock sl(m_oglComponent.m_csRenderLock);
        m_oglComponent.setBounds(getLocalBounds());
    }
    m_oglComponent.m_bNeedsInit = true;
    m_oglComponent.requestFrame();
    // Reopening places the panel for the new size (and starts at the main screen).
    if (m_menu.isActive())
    {
        m_menu.setActive(false);
        m_menu.setActive(true);
    }
}

void TaJuceEditorBase::setPlugInReadOnly(bool readOnly)
{
    // Called every tick: the tree is touched only when something changes.
    const bool sized = m_btnScreenDisablePlugin.getBounds() == getLocalBounds();
    if (! readOnly)
    {
        if (! sized || m_btnScreenDisablePlugin.isVisible())
            changeComponentTree([&] {
                m_btnScreenDisablePlugin.setBounds(getLocalBounds());
                m_btnScreenDisablePlugin.setVisible(false);
            });
        return;
    }
    if (m_btnScreenDisablePlugin.isVisible())
    {
        if (! sized)
            changeComponentTree([&] { m_btnScreenDisablePlugin.setBounds(getLocalBounds()); });
        return;
    }
    changeComponentTree([&] {
        m_btnScreenDisablePlugin.setBounds(getLocalBounds());
        m_btnScreenDisablePlugin.setButtonColour(juce::Colours::transparentBlack, TaJuceButton::eImageAll);
        moveToFrontOfCanvas(m_btnScreenDisablePlugin);
        m_btnScreenDisablePlugin.setEditor(this);
    });
}

void TaJuceEditorBase::controlEditStarted(TaJuceControl* control)
{
    auto* processor = m_pProcessor;
    if (control == nullptr || processor == nullptr)
        return;
    const int index = control->m_nParamIndex;
    if (index != knNoParam)
    {
        processor->getParam(index).gestureActive = true;
        processor->startParameterGesture(index);
    }
    // Each edit of a control is one undo step, named after the control.
    const juce::ScopedLock undoLock(processor->getUndoLock());
    processor->beginNewTransaction(control->getName());
}

void TaJuceEditorBase::controlValueChanged(TaJuceControl* control)
{
    auto* processor = m_pProcessor;
    if (control == nullptr || processor == nullptr)
        return;
    const int index = control->m_nParamIndex;
    if (index != knNoParam)
    {
        const float value = control->m_bInverted ? 1.0f - control->getValue() : control->getValue();
        auto& slot = processor->getParam(index);
        if (value != slot.value)
        {
            slot.gestureActive = true;
            processor->setParam(index, value, true, false);
        }
    }
    if (index == processor->getPARAM_ShowProfiling())
    {
        processor->getProfiler().setEnabled(processor->getParam(index).value != 0.0f);
        // The option lives on the menu; closing the menu shows its effect.
        processor->setParam(processor->getPARAM_ShowBaseMenu(), 0.0f, true, false);
    }
}

void TaJuceEditorBase::controlEditEnded(TaJuceControl* control)
{
    auto* processor = m_pProcessor;
    if (control == nullptr || processor == nullptr)
        return;
    const int index = control->m_nParamIndex;
    if (index != knNoParam)
    {
        processor->getParam(index).gestureActive = false;
        processor->endParameterGesture(index);
    }
}

void TaJuceEditorBase::timerCallback()
{
    // While the pacer sleeps the tick looks at the window: it notices a
    // window shown again and the frames asked for off the message thread.
    // Runs last, with the GUI lock released.
    const juce::ScopeGuard pace { [this] {
        if (! m_oglComponent.isFramePacerRunning())
            m_oglComponent.paceFrame();
        const int period = m_oglComponent.wasOnScreenAtLastLook() ? knGuiTickMs : knHiddenGuiTickMs;
        if (isTimerRunning() && getTimerInterval() != period && ! m_bTearingDown.load())
            startTimer(period);
    } };

    // Frames read the stored switches only as kept here, never from the file.
    m_diagnosticsSwitches->keepCurrent();
    // ...and the keys of the overlays as sampled here, only while they can act.
    if (TaJuceDiagnosticsSwitches::isDebugFeaturesOn())
        TaJuceDiagnosticsInput::sampleKeysForFrames();

    // Never wait: the lock is held while the product builds or tears down its
    // window, or while the processor detaches.
    const juce::ScopedTryLock tryLock(m_csGuiLock);
    if (! tryLock.isLocked())
        return;
    auto* processor = m_pProcessor;
    if (processor == nullptr)
        return;

    setPlugInReadOnly(processor->isInModalState());
    if (processor->haveParamsChanged())
        updateGui();
    timerCallbackInner();
    scaleWindowWhileF9IsHeld();

    m_bDiagnosticsShown = TaJuceDiagnosticsSwitches::isDebugFeaturesOn() || processor->getProfiler().m_bEnabled
                          || TaJuceDiagnostics::displayComponentUnderMouse.load() != 0
                          || TaJuceDiagnostics::displayGridToggles.load()
                          || TaJuceDiagnostics::displayPluginSessionInfo.load()
                          || TaJuceDiagnostics::displayPerformanceInformation.load() != 0;
}

void TaJuceEditorBase::scaleWindowWhileF9IsHeld()
{
    // One angle for the process: the window breathes between one and two
    // times its size, a full cycle every 180 ticks.
    auto& s_fAngle = TaJuceDiagnostics::s_fWindowScaleAngle;

    if (! TaJuceDiagnosticsInput::get().isKeyDown(juce::KeyPress::F9Key))
        return;
    int showDebugFeatures = 0, f9ScalesWindow = 0;
    if (! TaJucePersistentStorage::QueryStoredPluginInt("ShowDebugFeatures", &showDebugFeatures) || showDebugFeatures == 0
        || ! TaJucePersistentStorage::QueryStoredPluginInt("F9ScalesWindow", &f9ScalesWindow) || f9ScalesWindow == 0)
        return;

    const float c = std::cos(s_fAngle);
    const float W = (float) m_rectBaseBounds.getWidth();
    const float H = (float) m_rectBaseBounds.getHeight();
    float w = (W * c + 3.0f * W) * 0.5f;
    float h = (H * c + 3.0f * H) * 0.5f;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getScreenPosition()))
    {
        w = juce::jmin(w, (float) display->totalArea.getWidth());
        h = juce::jmin(h, (float) display->totalArea.getHeight());
    }
    s_fAngle += 0.034906585f;
    if (s_fAngle > 6.2831855f)
        s_fAngle -= 6.2831855f;
    setSize((int) w, (int) h);
}

void TaJuceEditorBase::updateGui()
{
    auto* processor = m_pProcessor;
    if (processor == nullptr)
        return;
    auto& profiler = processor->getProfiler();
    profiler.beginItem(TaJuceProfiler::itemEditorUpdateGui);
    {
        const juce::ScopedLock sl(m_oglComponent.m_csRenderLock);
        updateHardWiredControls();
        updateStandardControls();
        updateGuiInner();
    }
    updateGuiInnerNoRenderLock();
    m_oglComponent.requestFrame();

    for (int i = 0; i < processor->getNumParameters(); ++i)
        processor->getParam(i).changed = false;
    for (int i = 0; i < processor->getNumPersitentParameters(); ++i)
        processor->getParam(knPersistentParamBase + i).changed = false;
    for (int i = 0; i < processor->getNumTransientParameters(); ++i)
        processor->getParam(knTransientParamBase + i).changed = false;

    const int readout = processor->m_nReadoutParam;
    processor->m_nReadoutParam = knNoParam;
    if (readout != knNoParam)
        updateReadout(readout);
    processor->setParamsChanged(false);
    profiler.endItem(TaJuceProfiler::itemEditorUpdateGui);
}

void TaJuceEditorBase::updateHardWiredControls()
{
    auto* processor = m_pProcessor;
    if (processor == nullptr)
        return;
    for (auto* control : m_arrHardWiredControls)
    {
        if (control->m_nParamIndex == knNoParam)
            continue;
        const float value = processor->getParam(control->m_nParamIndex).value;
        control->setValue(control->m_bInverted ? 1.0f - value : value, false);
    }
}

void TaJuceEditorBase::updateStandardControls()
{
    // The in-window menu opens and closes here, by the ShowBaseMenu parameter.
    auto* processor = m_pProcessor;
    if (processor == nullptr)
        return;
    const auto& slot = processor->getParam(processor->getPARAM_ShowBaseMenu());
    if (slot.changed)
        m_menu.setActive(slot.value != 0.0f);
}

void TaJuceEditorBase::addTimecodeSupportOverrideOption(TaJuceMenu* menu)
{
    if (menu == nullptr || m_pProcessor == nullptr)
        return;
    menu->addSelector("Host Supports Timecode", m_pProcessor->getPARAM_TimecodeSupport(),
                      TaJuceProcessorBase::s_arrstrTimecodeSupport, (TaJuceOglFont::EAlignment) 2);
}

juce::String channelText(juce::AudioProcessor::Bus* bus)
{
    if (bus == nullptr)
        return "none";
    const auto set = bus->getCurrentLayout();
    return set.getDescription() + " (" + set.getSpeakerArrangementAsString() + ")";
}

void TaJuceEditorBase::runConstructionHooks()
{
    {
        const juce::ScopedLock sl(m_csGuiLock);
        constructorStart();
        constructorEnd();
        m_oglComponent.m_bReady = true;
        updateGui();
    }
    m_rectBaseBounds = getLocalBounds();
}

void TaJuceEditorBase::runDestructionHooks()
{
    stopGuiUpdateTimerForGood();
    m_oglComponent.stopRenderThread();
    const juce::ScopedLock sl(m_csGuiLock);
    destructorEnd();
}

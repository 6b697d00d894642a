#include "framework/controls/TaJuceControl.h"

#include "framework/gui/TaJuceEditorBase.h"
#include "framework/processor/TaJuceProcessorBase.h"

TaJuceControl::TaJuceControl(const juce::String& name)
    : TaOglChildComponent(name)
{
    setWantsKeyboardFocus(false);
    setRepaintsOnMouseActivity(true);
}

TaJuceControl::~TaJuceControl()
{
    // The editor must not keep a pointer to a control that is gone, even
    // when the control was detached from it meanwhile.
    if (m_pListedWith != nullptr)
    {
        m_nParamIndex = knNoParam;
        m_pListedWith->setControlHardWired(this);
    }
    m_listeners.clear();
    m_readoutListeners.clear();
}

void TaJuceControl::setHardWiredParam(int index, TaJuceEditorBase* editor)
{
    m_nParamIndex = index;
    setEditor(editor);
    if (editor != nullptr)
    {
        addListener(editor);
        editor->setControlHardWired(this);
        m_pListedWith = index != knNoParam ? editor : nullptr;
    }

    auto* processor = getProcessor();
    if (index == knNoParam || processor == nullptr)
        return;

    const auto& slot = processor->getParam(index);
    const float value = slot.value;
    const float defaultValue = slot.defaultValue;
    setValue(m_bInverted ? 1.0f - value : value, false);
    m_fDefaultValue = juce::jlimit(0.0f, 1.0f, m_bInverted ? 1.0f - defaultValue : defaultValue);
}

void TaJuceControl::addListener(Listener* listener)
{
    if (listener != nullptr)
        m_listeners.add(listener); // ListenerList ignores duplicates
}

void TaJuceControl::addReadoutListener(ControlReadoutListener* listener)
{
    if (listener != nullptr)
        m_readoutListeners.add(listener);
}

void TaJuceControl::setValue(float value, bool notify)
{
    value = juce::jlimit(0.0f, 1.0f, value);
    if (value == m_fValue)
        return;
    m_fValue = value;
    valueChanged();
    if (notify)
        sendListenersValueChanged();
    if (isMouseOverOrDragging())
        sendListenersControlReadoutChange(this);
    repaint();
}

void TaJuceControl::editStarted()
{
    m_bEditing = true;
    sendListenersEditStarted();
}

void TaJuceControl::editEnded()
{
    m_bEditing = false;
    sendListenersEditEnded();
}

void TaJuceControl::sendListenersValueChanged()
{
    juce::Component::BailOutChecker checker(this);
    m_listeners.callChecked(checker, [this](Listener& l) { l.controlValueChanged(this); });
}

void TaJuceControl::sendListenersEditStarted()
{
    juce::Component::BailOutChecker checker(this);
    m_listeners.callChecked(checker, [this](Listener& l) { l.controlEditStarted(this); });
}

void TaJuceControl::sendListenersEditEnded()
{
    juce::Component::BailOutChecker checker(this);
    m_listeners.callChecked(checker, [this](Listener& l) { l.controlEditEnded(this); });
}

void TaJuceControl::sendListenersControlReadoutChange(TaJuceControl* control)
{
    juce::Component::BailOutChecker checker(this);
    m_readoutListeners.callChecked(checker, [control](ControlReadoutListener& l) { l.controlReadoutChanged(control); });
}

#pragma once

#include "framework/gui/TaOglChildComponent.h"
#include "framework/processor/TaJuceParam.h"

// Base of every interactive control: one normalised value in 0..1, a default,
// and an optional binding to a processor parameter. A bound control's edits
// reach the parameter through its listeners (the editor base), and the
// editor's GUI update writes the parameter's value back without notifying.
class TaJuceControl : public TaOglChildComponent
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void controlValueChanged(TaJuceControl*) {}
        virtual void controlEditStarted(TaJuceControl*) {}
        virtual void controlEditEnded(TaJuceControl*) {}
    };

    class ControlReadoutListener
    {
    public:
        virtual ~ControlReadoutListener() = default;
        // The control now under the mouse, or null when the mouse left it.
        virtual void controlReadoutChanged(TaJuceControl* control) = 0;
    };

    explicit TaJuceControl(const juce::String& name);
    ~TaJuceControl() override;

    // Binds to a parameter (knNoParam unbinds): the editor becomes a listener
    // and lists the control; the control takes the parameter's value and default.
    void setHardWiredParam(int index, TaJuceEditorBase* editor);
    // Null and already registered listeners are ignored.
    void addListener(Listener* listener);
    void addReadoutListener(ControlReadoutListener* listener);

    float getValue() const { return m_fValue; }

    // Clamps to 0..1; an unchanged value does nothing at all.
    virtual void setValue(float value, bool notify);
    virtual int getReadoutParam() const { return m_nParamIndex; }
    virtual void editStarted();
    virtual void editEnded();
    virtual void valueChanged() {}
    virtual void updateDisplay() {}
    virtual void sendListenersValueChanged();
    virtual void sendListenersEditStarted();
    virtual void sendListenersEditEnded();
    virtual void sendListenersControlReadoutChange(TaJuceControl* control);

    juce::ListenerList<Listener> m_listeners;
    juce::ListenerList<ControlReadoutListener> m_readoutListeners;
    int m_nParamIndex = knNoParam;
    // The editor whose list of bound controls holds this control, if any.
    TaJuceEditorBase* m_pListedWith = nullptr;
    float m_fValue = 0.0f;
    float m_fDefaultValue = 0.0f;
    bool m_bReadOnly = false;
    bool m_bEditing = false;
    bool m_bInverted = false;
};

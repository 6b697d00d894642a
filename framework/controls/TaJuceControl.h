#pragma once

#include "framework/gui/TaOglChildComponent.h"
#include "framework/processor/TaJuceParam.h"

// Base of every interactive control: one normalised value in 0..1, a default,
// a read-only flag and an optional binding to a processor parameter. A bound
// control's edits reach the parameter through its listeners (the editor
// base), and the editor's GUI update writes the parameter's value back
// without notifying. It also carries the mouse conventions every control
// shares: a modifier that resets to the default, a modifier for fine
// adjustment, hover readouts and drag-over groups. It draws nothing itself.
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
    // Whether the event holds the modifier that resets a control.
    bool getDefaultModifierHeld(const juce::MouseEvent& e) const;

    void paint(juce::Graphics&) override {}
    // Clamps to 0..1; an unchanged value does nothing at all.
    virtual void setValue(float value, bool notify);
    virtual int getReadoutParam() const { return m_nParamIndex; }
    virtual void editStarted();
    virtual void editEnded();
    virtual void valueChanged() {}
    virtual void setReadOnly(bool readOnly);
    void setVisible(bool shouldBeVisible) override;
    // Keeps the copy of the enablement that frames read (see isVisibleForRender).
    void enablementChanged() override { m_bEnabledForRender = isEnabled(); }
    bool isEnabledForRender() const { return m_bEnabledForRender.load(); }
    // Copies this control's value into another of its drag group.
    virtual void draggedOver(TaJuceControl* other);
    virtual void updateDisplay() {}
    virtual void sendListenersValueChanged();
    virtual void sendListenersEditStarted();
    virtual void sendListenersEditEnded();
    virtual void sendListenersControlReadoutChange(TaJuceControl* control);
    virtual void mouseMaybeSetDefaultValue(const juce::MouseEvent& e);
    // 0.1 while the fine-adjustment modifier is held, else 1.
    virtual float mouseModifierControlSpeedMultiplier(const juce::MouseEvent& e);
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent&) override {}
    void mouseDrag(const juce::MouseEvent& e) override;
    // A derived control asks these first and leaves an event the host takes.
    virtual bool queryMouseDownHandledByHost(const juce::MouseEvent&) { return false; }
    virtual bool queryMouseDragHandledByHost(const juce::MouseEvent&) { return false; }
    virtual bool queryMouseUpHandledByHost(const juce::MouseEvent&) { return false; }
    virtual void readOnlyAboutToChange();
    virtual void readOnlyChanged() {}
    // The alpha a derived control draws with: faded while disabled or read-only.
    virtual float getAlphaValueForDisablement();

    juce::ListenerList<Listener> m_listeners;
    juce::ListenerList<ControlReadoutListener> m_readoutListeners;
    juce::Point<int> m_ptLastDrag;
    // Read by frames (a drag control draws its parameter's text).
    std::atomic<int> m_nParamIndex { knNoParam };
    int m_nDragGroup = -1;
    // Read by the render thread while drawing; written on the message thread.
    std::atomic<float> m_fValue { 0.0f };
    float m_fDefaultValue = 0.0f;
    float m_fDisabledAlpha = 0.5f;
    float m_fEnabledAlpha = 1.0f;
    std::atomic<bool> m_bReadOnly { false };
    bool m_bEditing = false;
    bool m_bFadeWhenReadOnly = true;
    bool m_bInverted = false;
    bool m_bReadoutOnHover = true;
    // The editor whose list of bound controls holds this control, if any.
    TaJuceEditorBase* m_pListedWith = nullptr;

private:
    std::atomic<bool> m_bEnabledForRender { true };

    // Whether this platform and host use the swapped modifiers.
    bool modifiersSwapped() const;
};

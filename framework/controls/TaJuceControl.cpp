/*
 * Implements the base control: a clamped value with its change hooks, binding to an editor's
 * parameter, listener broadcasts, the modifier conventions and drag groups. Every value change
 * passes through setValue, which calls the valueChanged hook, then the listeners if asked, then
 * the readout listeners while hovered, then repaints. Each broadcast stops as soon as a listener
 * deletes the control. Modifiers are swapped only on Mac or Windows, inside Pro Tools, for a
 * control with an editor and a processor.
 */
#include "framework/controls/TaJuceControl.h"

#include "framework/gui/TaJuceEditorBase.h"
#include "framework/processor/TaJuceProcessorBase.h"

#include <cmath>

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
        // The index is cleared first, so setControlHardWired sees this control as unbound.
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
        // The editor is recorded only for a real parameter; the destructor contacts the editor
        // only when it was recorded here.
        m_pListedWith = index != knNoParam ? editor : nullptr;
    }

    auto* processor = getProcessor();
    // Unbound, or without a processor: the value and default stay as they were.
    if (index == knNoParam || processor == nullptr)
        return;

    const auto& slot = processor->getParam(index);
    const float value = slot.value;
    const float defaultValue = slot.defaultValue;
    // notify is false, so loading the parameter's value does not echo back as an edit. Inverted, a
    // parameter value of 0.2 shows as 0.8.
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
    // Compared after clamping, so setValue(1.5) on a control already at 1 calls no hook and no
    // listener, and does not repaint.
    if (value == m_fValue.load())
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

void TaJuceControl::setReadOnly(bool readOnly)
{
    if (readOnly == m_bReadOnly.load())
        return;
    // Ends any running edit while the old read-only state still holds, so each edit start gets its
    // matching end.
    readOnlyAboutToChange();
    m_bReadOnly = readOnly;
    readOnlyChanged();
    repaint();
}

void TaJuceControl::readOnlyAboutToChange()
{
    if (m_bEditing)
        editEnded();
}

void TaJuceControl::setVisible(bool shouldBeVisible)
{
    if (shouldBeVisible == isVisible())
        return;
    juce::Component::setVisible(shouldBeVisible);
    updateDisplay();
}

float TaJuceControl::getAlphaValueForDisablement()
{
    // Read-only fades only when m_bFadeWhenReadOnly is set; disabled always fades.
    if ((m_bReadOnly.load() && m_bFadeWhenReadOnly) || ! isEnabledForRender())
        return m_fDisabledAlpha;
    return m_fEnabledAlpha;
}

void TaJuceControl::sendListenersValueChanged()
{
    // BailOutChecker ends the loop if a listener deletes this control.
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

bool TaJuceControl::modifiersSwapped() const
{
#if JUCE_MAC || JUCE_WINDOWS
    return m_pEditor != nullptr && m_pEditor->m_pProcessor != nullptr && TaJuceProcessorBase::amInProTools();
#else
    // No host on Linux asks for the swapped modifiers.
    return false;
#endif
}

bool TaJuceControl::getDefaultModifierHeld(const juce::MouseEvent& e) const
{
    // Reset uses Alt when swapped, else Ctrl; fine adjustment uses Ctrl when swapped, else Shift.
    return modifiersSwapped() ? e.mods.isAltDown() : e.mods.isCtrlDown();
}

void TaJuceControl::mouseMaybeSetDefaultValue(const juce::MouseEvent& e)
{
    if (getDefaultModifierHeld(e))
        setValue(m_fDefaultValue, true);
}

float TaJuceControl::mouseModifierControlSpeedMultiplier(const juce::MouseEvent& e)
{
    const bool fine = modifiersSwapped() ? e.mods.isCtrlDown() : e.mods.isShiftDown();
    return fine ? 0.1f : 1.0f;
}

void TaJuceControl::mouseEnter(const juce::MouseEvent&)
{
    sendListenersControlReadoutChange(this);
    if (m_bReadoutOnHover && m_pEditor != nullptr)
        m_pEditor->updateReadout(getReadoutParam());
}

void TaJuceControl::mouseExit(const juce::MouseEvent&)
{
    sendListenersControlReadoutChange(nullptr);
}

void TaJuceControl::mouseDown(const juce::MouseEvent& e)
{
    // Top-level coordinates, because the drag crosses other controls.
    if (m_nDragGroup != -1)
        if (auto* top = getTopLevelComponent())
            m_ptLastDrag = e.getEventRelativeTo(top).getPosition();
}

void TaJuceControl::mouseUp(const juce::MouseEvent&)
{
    // (-1, -1) marks that no drag is under way.
    m_ptLastDrag = { -1, -1 };
}

void TaJuceControl::mouseDrag(const juce::MouseEvent& e)
{
    if (m_nDragGroup == -1)
        return;
    auto* top = getTopLevelComponent();
    if (top == nullptr)
        return;
    const auto p = e.getEventRelativeTo(top).getPosition();
    const auto last = m_ptLastDrag;
    // n is the pixel distance since the last event. Sampling n + 1 points skips no control in
    // between: from (0,0) to (3,4), n = 5 and t steps by 0.2. A zero distance skips the loop.
    const int n = (int) std::hypot((double) (p.x - last.x), (double) (p.y - last.y));
    juce::Component::BailOutChecker checker(this);
    for (int i = 0; n > 0 && i <= n; ++i)
    {
        const double t = (double) i / (double) n;
        const juce::Point<int> point(last.x + (int) (t * (p.x - last.x)), last.y + (int) (t * (p.y - last.y)));
        // The point may hit this control itself; draggedOver then finds equal values and does
        // nothing.
        if (auto* other = dynamic_cast<TaJuceControl*>(top->getComponentAt(point)))
            if (other->m_nDragGroup == m_nDragGroup)
                draggedOver(other);
        // A notified listener may have deleted this control; stop before touching members.
        if (checker.shouldBailOut())
            return;
    }
    m_ptLastDrag = p;
}

void TaJuceControl::draggedOver(TaJuceControl* other)
{
    // Equal values are skipped, so points sampled again do nothing. notify is true, so a bound
    // parameter gets the copied value.
    if (other != nullptr && other->m_fValue.load() != m_fValue.load())
        other->setValue(m_fValue, true);
}

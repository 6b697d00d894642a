/*
 * Exposes one of the processor base's parameters to JUCE as an AudioParameterFloat. Its value,
 * name, text, step count and flags all come from the base through m_nIndex rather than from the
 * JUCE object. The range given to the base class is 0..1, and the only state kept here is the
 * default, held in an atomic.
 */
#include "framework/processor/TaJuceHostParameter.h"

#include "framework/processor/TaJuceProcessorBase.h"

TaJuceHostParameter::TaJuceHostParameter(TaJuceProcessorBase& owner, int index, const juce::String& id,
                                         const juce::String& name, float defaultValue)
    : juce::AudioParameterFloat(juce::ParameterID(id, 1), name, juce::NormalisableRange<float>(0.0f, 1.0f),
                                defaultValue),
      m_owner(owner), m_nIndex(index), m_fDefaultValue(defaultValue)
{
}

float TaJuceHostParameter::getValue() const
{
    return m_owner.getParameter(m_nIndex);
}

void TaJuceHostParameter::setValue(float newValue)
{
    m_owner.setParameter(m_nIndex, newValue);
}

float TaJuceHostParameter::getDefaultValue() const
{
    return m_fDefaultValue.load();
}

void TaJuceHostParameter::setDefaultValue(float newDefault)
{
    // Clamped, so a default below 0 becomes 0 and one above 1 becomes 1, matching the normalised
    // range.
    m_fDefaultValue.store(juce::jlimit(0.0f, 1.0f, newDefault));
}

juce::String TaJuceHostParameter::getName(int maximumStringLength) const
{
    // Cut to the length the host allows; the same applies to getText.
    return m_owner.getParameterName(m_nIndex).substring(0, maximumStringLength);
}

juce::String TaJuceHostParameter::getText(float value, int maximumStringLength) const
{
    return m_owner.getParameterTextForValue(m_nIndex, value).substring(0, maximumStringLength);
}

float TaJuceHostParameter::getValueForText(const juce::String& text) const
{
    // Text that names no value leaves the parameter where it is.
    float value = 0.0f;
    // value is used only when the owner reports that the text parsed.
    return m_owner.getParameterValueForText(m_nIndex, text, value) ? value : getValue();
}

int TaJuceHostParameter::getNumSteps() const
{
    return m_owner.getParameterNumSteps(m_nIndex);
}

bool TaJuceHostParameter::isDiscrete() const
{
    // Discrete whenever the owner reports any step count other than JUCE's default, for example 2.
    return getNumSteps() != juce::AudioProcessor::getDefaultNumParameterSteps();
}

bool TaJuceHostParameter::isAutomatable() const
{
    return m_owner.isParameterAutomatable(m_nIndex);
}

bool TaJuceHostParameter::isMetaParameter() const
{
    return m_owner.isMetaParameter(m_nIndex);
}

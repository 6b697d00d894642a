#pragma once

#include <JuceHeader.h>

class TaJuceProcessorBase;

// The object JUCE's VST3 wrapper sees for one normal parameter. The value
// lives in the processor base's store, and names, texts and step counts come
// from the product's table, so everything the host reads goes through here to
// the base (JUCE 7's wrapper never calls the processor's index-based calls).
class TaJuceHostParameter : public juce::AudioParameterFloat
{
public:
    TaJuceHostParameter(TaJuceProcessorBase& owner, int index, const juce::String& id,
                        const juce::String& name, float defaultValue);

    float getValue() const override;
    void setValue(float newValue) override;
    float getDefaultValue() const override;
    juce::String getName(int maximumStringLength) const override;
    juce::String getText(float value, int maximumStringLength) const override;
    float getValueForText(const juce::String& text) const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isAutomatable() const override;
    bool isMetaParameter() const override;

    // Replaces the default the host reads (the processor base makes it the
    // current value after a fresh layout, so a host reset returns there).
    void setDefaultValue(float newDefault);

private:
    TaJuceProcessorBase& m_owner;
    const int m_nIndex;
    std::atomic<float> m_fDefaultValue;
};

#include "product/CorvaneProcessor.h"

CorvaneProcessor::CorvaneProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input1", juce::AudioChannelSet::stereo(), true)
                         .withOutput("Output1", juce::AudioChannelSet::stereo(), true))
{
}

bool CorvaneProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    return in == out && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new CorvaneProcessor();
}

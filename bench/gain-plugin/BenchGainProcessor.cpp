// Stereo in, stereo out, one gain applied to every block as it stands: no
// smoothing, no state beyond the gain, and JUCE's generic editor for a window.
// Whatever this costs through a host, audio or window, is the cost of being a
// JUCE plug-in there.

#include <juce_audio_processors/juce_audio_processors.h>

class BenchGainProcessor : public juce::AudioProcessor
{
public:
    BenchGainProcessor()
        : AudioProcessor(BusesProperties()
                             .withInput("Input", juce::AudioChannelSet::stereo())
                             .withOutput("Output", juce::AudioChannelSet::stereo()))
    {
        addParameter(m_gain = new juce::AudioParameterFloat({ "gain", 1 }, "Gain", 0.0f, 2.0f, 1.0f));
    }

    const juce::String getName() const override { return "BenchGain"; }

    bool isBusesLayoutSupported(const BusesLayout& layout) const override
    {
        return layout.getMainInputChannelSet() == juce::AudioChannelSet::stereo()
               && layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
    }

    void prepareToPlay(double, int) override {}
    void releaseResources() override {}

    // Audio thread.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        buffer.applyGain(m_gain->get());
    }

    juce::AudioProcessorEditor* createEditor() override { return new juce::GenericAudioProcessorEditor(*this); }
    bool hasEditor() const override { return true; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& data) override
    {
        juce::MemoryOutputStream(data, true).writeFloat(m_gain->get());
    }

    void setStateInformation(const void* data, int size) override
    {
        if (size >= (int) sizeof(float))
            *m_gain = juce::MemoryInputStream(data, (size_t) size, false).readFloat();
    }

private:
    juce::AudioParameterFloat* m_gain;   // owned by the processor

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BenchGainProcessor)
};

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BenchGainProcessor();
}

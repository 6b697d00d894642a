// Called by the VST3 wrapper's edit controller when a host restores the
// controller's saved state: the bytes go to the processor base, which hands
// them to the product's chunk reader.

#include "framework/processor/TaJuceProcessorBase.h"

void taJuceForwardEditControllerState(juce::AudioProcessor& processor, const void* data, int size)
{
    if (auto* base = dynamic_cast<TaJuceProcessorBase*>(&processor))
        base->loadVST3EditControllerState(data, size);
}

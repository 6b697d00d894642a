#include "framework/processor/TaJuceConfig.h"

// The product keeps the framework's defaults: stereo in, stereo out.
void TaJuceConfig::setup(TaJuceConfig& /*config*/)
{
}

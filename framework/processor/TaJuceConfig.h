#pragma once

// Placeholder until the start-up configuration lands.
struct TaJuceConfig
{
    int numInputChannels = 2;
    int numOutputChannels = 2;
    static TaJuceConfig s_config;
};
inline TaJuceConfig TaJuceConfig::s_config;

#pragma once

#include <cstdint>

// Start-up configuration of the framework. It holds the defaults below until
// the product's hook setup() has adjusted it, which happens once, during the
// static initialisation of the plug-in module and before any processor exists.
class TaJuceConfig
{
public:
    static constexpr int knNumFlags = 13;

    // Start-up switches for products built on the framework; this product
    // reads none of them and keeps the defaults.
    bool m_barrFlags[knNumFlags] = { false, false, false, false, false, false, false,
                                     true,  false, true,  true,  true,  true };
    // An 8-byte setting for such products; unread here and zero.
    std::int64_t m_nReserved = 0;

    // Channel counts of the processor's main input and output buses.
    int numInputChannels = 2;
    int numOutputChannels = 2;

    // The process-wide configuration. Its defaults are constant-initialised
    // (no constructor runs), so reading it is never too early.
    static TaJuceConfig s_config;

    // The configuration after the product's hook: use this from code that may
    // itself run during static initialisation, where setup may not have run yet.
    static const TaJuceConfig& get();

    // The product's hook: called once with s_config holding the defaults; may
    // change any field. Defined by the product.
    static void setup(TaJuceConfig& config);
};

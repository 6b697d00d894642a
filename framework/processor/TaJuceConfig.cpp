#include "framework/processor/TaJuceConfig.h"

TaJuceConfig TaJuceConfig::s_config;

const TaJuceConfig& TaJuceConfig::get()
{
    // A function-local static runs the hook exactly once, thread-safely, on
    // first use, whichever static initialiser gets here first.
    static const bool s_bSetUp = [] {
        setup(s_config);
        return true;
    }();
    (void) s_bSetUp;
    return s_config;
}

namespace
{
// Applies the product's hook while the module loads, so s_config is final
// before any processor or host call can read it.
const bool g_bConfigReady = (TaJuceConfig::get(), true);
} // namespace

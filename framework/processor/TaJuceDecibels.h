#pragma once

#include <cmath>

// ln(10) / 20: a natural log divided by this is 20 log10, the level in dB.
constexpr float TaJuce_kfDbLogScaleFactor = 0.11512925464970229f;

// Level in dB of a linear gain; anything below 1e-10 (silence) reads -1e10.
inline float TaJuce_gainToDb(float gain)
{
    if (! (gain >= 1.0e-10f))
        return -1.0e10f;
    return std::log(gain) / TaJuce_kfDbLogScaleFactor;
}

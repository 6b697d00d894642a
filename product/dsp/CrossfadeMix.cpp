#include "product/dsp/CrossfadeMix.h"

#include "framework/processor/VectorClones.h"

// Runs on the audio thread: a plain loop the compiler vectorises.
TAJUCE_VECTOR_CLONES void crossfadeMix(float* out, const float* a, const float* b, const float* weights, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float f = weights[i];
        out[i] = a[i] * (1.0f - f) + b[i] * f;
    }
}

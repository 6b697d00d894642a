#pragma once

// Runs on the audio thread: out[i] = a[i] x (1 - weights[i]) + b[i] x weights[i],
// the delay line's crossfade between its two taps. out may be a or b.
void crossfadeMix(float* out, const float* a, const float* b, const float* weights, int numSamples);

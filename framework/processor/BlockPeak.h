#pragma once

// The largest magnitude in a block of samples, for the level meters.
// Both scans keep several running maxima side by side, so the compiler turns
// them into vector maxima that do not wait on one another (a single running
// maximum costs the latency of one max per vector, which made the meters the
// dearest part of a steady block).
namespace BlockPeak
{
// Runs on the audio thread: max |samples[i]|, 0 for an empty block.
float absolute(const float* samples, int numSamples);

// Runs on the audio thread: copies source to dest (which must not overlap)
// and returns max |source[i]|, in one pass, for a meter that reads samples
// something else copies anyway.
float absoluteWhileCopying(const float* source, float* dest, int numSamples);

// Runs on the audio thread: max |(a[i] + sign x b[i]) x 0.5|; sign +1 gives
// the mid signal's peak, -1 the side's.
float ofHalfSum(const float* a, const float* b, int numSamples, float sign);
}

#pragma once

// One correlation result: where the second signal's content lies relative to
// the first, and with which sign.
struct GccPhatResult
{
    // Samples; positive when the second signal is later than the first.
    int lag = 0;

    // The chosen correlation value is negative: the second signal is the first with its sign reversed.
    bool inverted = false;

    // The chosen correlation value, signed; about 1 for identical content.
    float peak = 0.0f;
};

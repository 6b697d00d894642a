#pragma once

// One complex frequency bin: real part, then imaginary part. Kept as a plain
// pair so spectra can be stored and copied as flat arrays.
template <typename ValueType>
struct ComplexType
{
    ValueType re {};
    ValueType im {};
};

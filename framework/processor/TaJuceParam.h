#pragma once

#include <JuceHeader.h>

#include <atomic>

// Index spaces of the three kinds of parameter.
constexpr int knMaxParamsPerSet = 3000;
constexpr int knPersistentParamBase = 9000;
constexpr int knTransientParamBase = 9100;
constexpr int knNoParam = 9999;
constexpr int knNumProgramSets = 46;

// Whole numbers and enumerations travel as n/1000.
inline int paramValueToInt(float value)
{
    return (int) (value * 1000.0f + 0.5f);
}

inline int paramValueToIntCapped(float value)
{
    return juce::jmin(paramValueToInt(value), 1000);
}

// A slot field that several threads read and write without a lock: every
// access is a relaxed atomic, so a reader sees the value from just before or
// just after a change, never a torn one, and the slot stays copyable.
template <typename T>
class TaJuceRelaxed
{
public:
    TaJuceRelaxed(T initial = T()) noexcept : m_value(initial) {}
    TaJuceRelaxed(const TaJuceRelaxed& other) noexcept : m_value(other.get()) {}
    TaJuceRelaxed& operator=(const TaJuceRelaxed& other) noexcept { set(other.get()); return *this; }
    TaJuceRelaxed& operator=(T newValue) noexcept { set(newValue); return *this; }

    operator T() const noexcept { return get(); }
    T get() const noexcept { return m_value.load(std::memory_order_relaxed); }
    void set(T newValue) noexcept { m_value.store(newValue, std::memory_order_relaxed); }

private:
    std::atomic<T> m_value;
};

// One parameter slot.
struct SParam
{
    TaJuceRelaxed<float> value { 0.0f };
    TaJuceRelaxed<float> defaultValue { 0.0f };
    TaJuceRelaxed<float> previousValue { -1.0f };   // -1: never changed
    TaJuceRelaxed<bool> changed { true };           // cleared by the editor once shown
    TaJuceRelaxed<bool> gestureActive { false };    // an editor edit is in progress
    TaJuceRelaxed<bool> setByHost { false };        // only while the host's write is stored
};

// A named set of slots; slot k holds index k of its kind.
struct SParamSet
{
    juce::String name;
    SParam params[knMaxParamsPerSet];
};

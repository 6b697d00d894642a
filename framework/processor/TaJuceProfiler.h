#pragma once

#include "framework/processor/TaJuceProfilerItem.h"

// The processor's timed sections: the audio callback, the processor timer, the
// editor's render pass and its GUI update. The clock can be replaced so that
// tests can measure without waiting.
class TaJuceProfiler
{
public:
    enum EItem
    {
        itemProcessBlock = 0,    // expected duration: the block's real-time length
        itemTimerCallback = 1,
        itemEditorRender = 2,    // shows its call frequency
        itemEditorUpdateGui = 3
    };

    // Milliseconds from an arbitrary origin, never 0 in practice.
    using ClockFunction = double (*)();

    TaJuceProfiler();

    // Appends an item with the initial values and the given name.
    void addItem(const juce::String& name);

    // Switches the profiler and every item on or off; items keep their values.
    void setEnabled(bool shouldBeEnabled);

    // Starts timing an item on the current clock (nothing while the item is off).
    // Runs on the audio thread or the render thread: no allocation.
    void beginItem(int index, double expectedMs = 0.0);

    // Stops timing an item on the current clock.
    // Runs on the audio thread or the render thread: no allocation.
    void endItem(int index);

    // Real-time length of a block in ms; 0 without a sample rate (no ratio then).
    static double getBlockDurationMs(int numSamples, double sampleRate);

    int getNumItems() const { return m_arrItems.size(); }
    TaJuceProfilerItem& getItem(int index) { return m_arrItems.getReference(index); }
    const TaJuceProfilerItem& getItem(int index) const { return m_arrItems.getReference(index); }

    void setClock(ClockFunction fnpClock) { m_fnpClock = fnpClock != nullptr ? fnpClock : &getDefaultTime; }
    double getTime() const { return m_fnpClock(); }

    // Switched by the editor, read by the overlay; the items carry their own flags.
    TaJuceRelaxed<bool> m_bEnabled { false };
    juce::Array<TaJuceProfilerItem> m_arrItems;

private:
    static double getDefaultTime();

    ClockFunction m_fnpClock = &getDefaultTime;
};

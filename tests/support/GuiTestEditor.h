#pragma once

#include "framework/gui/TaJuceEditorBase.h"

#include <atomic>
#include <functional>

// What FrameGrabber needs of a test editor: a count of the frames drawn and
// a hook the render thread calls after each.
struct FrameHook
{
    std::atomic<int> m_nFrames { 0 };
    std::function<void()> onPostRender; // set before frames run, or under the render lock

    // Render thread, at the end of each frame.
    void frameDrawn()
    {
        ++m_nFrames;
        if (onPostRender)
            onPostRender();
    }
};

// A window on the editor base with the lifecycle a product editor follows,
// counting the hooks the base calls, and with a render-thread hook for tests
// that read frames back.
class GuiTestEditor : public TaJuceEditorBase,
                      public FrameHook
{
public:
    explicit GuiTestEditor(TaJuceProcessorBase* processor, int width = 200, int height = 120)
        : TaJuceEditorBase(processor), m_nWidth(width), m_nHeight(height)
    {
        runConstructionHooks();
    }

    ~GuiTestEditor() override
    {
        runDestructionHooks();
    }

    void constructorStart() override { setSize(m_nWidth, m_nHeight); }
    void updateGuiInner() override { ++m_nGuiUpdates; }
    void timerCallbackInner() override { ++m_nTicks; }
    void updateReadoutInner(juce::String text, int) override { m_strReadout = text; }
    // Render thread.
    void postRenderCallback() override { frameDrawn(); }

    std::atomic<int> m_nGuiUpdates { 0 }, m_nTicks { 0 };
    juce::String m_strReadout;

private:
    int m_nWidth, m_nHeight;
};

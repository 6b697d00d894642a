// corvane-editor-idle-cpu [SECONDS]: opens the plug-in's window on the
// display in $DISPLAY, leaves it alone for a while (3 s by default) and
// prints the share of one core the process used meanwhile and the frames the
// window drew per second. Run it under Xvfb, e.g.
//   tests/support/run-with-xvfb.sh build/tools/corvane-editor-idle-cpu 10

#include "product/CorvaneEditor.h"
#include "product/CorvaneProcessor.h"
#include "support/TemporaryHome.h"
#include "support/XlibTestSetup.h"

#include <sys/resource.h>

#include <cstdio>

namespace
{
double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec / 1.0e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Counts the canvas's frames from its post-render hook.
class CountingEditor : public CorvaneEditor
{
public:
    using CorvaneEditor::CorvaneEditor;
    // Render thread.
    void postRenderCallback() override { ++m_nFrames; }
    std::atomic<int> m_nFrames { 0 };
};
}

int main(int argc, char* argv[])
{
    const double seconds = argc > 1 ? juce::jmax(1.0, juce::String(argv[1]).getDoubleValue()) : 3.0;
    if (std::getenv("DISPLAY") == nullptr)
    {
        std::fprintf(stderr, "corvane-editor-idle-cpu: no DISPLAY; run it under Xvfb\n");
        return 2;
    }
    prepareXlibForTests();
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home; // the user's own settings stay untouched
    CorvaneProcessor processor;
    {
        CountingEditor editor(&processor);
        editor.init();
        editor.addToDesktop(0);
        editor.setVisible(true);

        // Let the context start up before measuring.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1000);

        const double cpuStart = cpuSeconds();
        const int framesStart = editor.m_nFrames;
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        juce::MessageManager::getInstance()->runDispatchLoopUntil((int) (seconds * 1000.0));
        const double wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
        const double cpu = cpuSeconds() - cpuStart;
        const int frames = editor.m_nFrames - framesStart;

        std::printf("editor %d x %d at rest for %.1f s: %.1f %% of one core, %.1f frames per second (paced at %.1f Hz)\n",
                    editor.getWidth(), editor.getHeight(), wall, 100.0 * cpu / wall, (double) frames / wall,
                    editor.m_oglComponent.getFrameRateHz());
        editor.removeFromDesktop();
    }
    return 0;
}

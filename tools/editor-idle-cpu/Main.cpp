// corvane-editor-idle-cpu [SECONDS] [--second-window-hidden]: opens the
// plug-in's window on the display in $DISPLAY, leaves it alone for a while
// (3 s by default) and prints the share of one core the process used
// meanwhile and the frames the window drew per second. With
// --second-window-hidden a second instance's window is open too, hidden as a
// host hides a closed plug-in window. Run it under Xvfb, e.g.
//   tests/support/run-with-xvfb.sh build/tools/corvane-editor-idle-cpu 10

#include "product/CorvaneEditor.h"
#include "product/CorvaneProcessor.h"
#include "support/HostWindowHider.h"
#include "support/TemporaryHome.h"
#include "support/XlibTestSetup.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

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

struct Window
{
    CorvaneProcessor processor;
    CountingEditor editor { &processor };
};

// Runs the message loop the way a host's loop runs, asleep until the next
// event (JUCE's timed loop polls every millisecond, which alone costs more
// than a window at rest): the first step after startMs, the second after
// startMs + measureMs, which also ends the loop.
void runMessageLoop(int startMs, int measureMs, const std::function<void()>& start, const std::function<void()>& end)
{
    struct Steps : juce::Timer
    {
        std::function<void()> start, end;
        int measureMs = 0;
        bool started = false;
        void timerCallback() override
        {
            if (! started)
            {
                started = true;
                start();
                startTimer(measureMs);
                return;
            }
            stopTimer();
            end();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    } steps;
    steps.start = start;
    steps.end = end;
    steps.measureMs = measureMs;
    steps.startTimer(startMs);
    juce::MessageManager::getInstance()->runDispatchLoop();
}
}

int main(int argc, char* argv[])
{
    double seconds = 3.0;
    bool secondWindowHidden = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--second-window-hidden") == 0)
            secondWindowHidden = true;
        else
            seconds = juce::jmax(1.0, juce::String(argv[i]).getDoubleValue());
    }
    if (std::getenv("DISPLAY") == nullptr)
    {
        std::fprintf(stderr, "corvane-editor-idle-cpu: no DISPLAY; run it under Xvfb\n");
        return 2;
    }
    prepareXlibForTests();
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home; // the user's own settings stay untouched
    {
        std::vector<std::unique_ptr<Window>> windows;
        windows.push_back(std::make_unique<Window>());
        if (secondWindowHidden)
            windows.push_back(std::make_unique<Window>());
        int x = 0;
        for (auto& window : windows)
        {
            window->editor.init();
            window->editor.addToDesktop(0);
            window->editor.setTopLeftPosition(x, 0);
            window->editor.setVisible(true);
            x += window->editor.getWidth() + 10;
        }
        HostWindowHider hider;

        double cpuStart = 0.0, wallStart = 0.0;
        std::vector<int> framesStart(windows.size()), frames(windows.size());
        double cpu = 0.0, wall = 0.0;
        // Let the contexts start up before measuring.
        runMessageLoop(
            1000, (int) (seconds * 1000.0),
            [&] {
                if (secondWindowHidden && ! hider.hide(windows[1]->editor))
                    std::fprintf(stderr, "corvane-editor-idle-cpu: cannot hide the second window\n");
                cpuStart = cpuSeconds();
                wallStart = juce::Time::getMillisecondCounterHiRes();
                for (size_t i = 0; i < windows.size(); ++i)
                    framesStart[i] = windows[i]->editor.m_nFrames;
            },
            [&] {
                wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) / 1000.0;
                cpu = cpuSeconds() - cpuStart;
                for (size_t i = 0; i < windows.size(); ++i)
                    frames[i] = windows[i]->editor.m_nFrames - framesStart[i];
            });

        const auto& editor = windows[0]->editor;
        std::printf("editor %d x %d at rest for %.1f s%s: %.1f %% of one core, %.1f frames per second "
                    "(display rate %.1f Hz)",
                    editor.getWidth(), editor.getHeight(), wall,
                    secondWindowHidden ? ", a second window open but hidden" : "", 100.0 * cpu / wall,
                    (double) frames[0] / wall, editor.m_oglComponent.getFrameRateHz());
        if (secondWindowHidden)
            std::printf(", the hidden window %.1f frames per second", (double) frames[1] / wall);
        std::printf("\n");
        for (auto& window : windows)
            window->editor.removeFromDesktop();
    }
    return 0;
}

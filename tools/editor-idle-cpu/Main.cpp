// What the plug-in's window costs at rest, as a host sees it, beside what
// JUCE's generic editor costs there. Run it under a display or Xvfb, e.g.
//   tests/support/run-with-xvfb.sh build/tools/corvane-editor-idle-cpu
//
// corvane-editor-idle-cpu [SECONDS] [--runs N] [--no-restore] [--each-run]
//   Loads the built bundle and the repository's gain plug-in (whose window is
//   JUCE's generic editor) through the VST3 test host, gives both their saved
//   state back as a host opening a project does (not with --no-restore), and
//   plays silence through both at real-time pace on an audio thread. Then, for
//   each plug-in in turn, it measures this process's CPU for SECONDS (3 by
//   default) in three states: no editor, the editor shown and left alone, and
//   the editor hidden as a host hides a closed plug-in window. N such runs (3
//   by default); it prints the medians: the share of one core per state and per group of
//   threads, what the shown and the hidden window add over no editor, the
//   frames drawn per second, and how far ours exceeds the generic editor;
//   with --each-run also each run's figures.
//
// corvane-editor-idle-cpu [SECONDS] --in-process [--second-window-hidden] [--no-restore]
//   Builds the processor and its editor in this process instead, prints the
//   process's share of one core and the frames per second; with
//   --second-window-hidden a second instance's window is open but hidden.
//
// It exits non-zero only when it cannot set the measurement up.

#include "SwapCounter.h"

#include "product/CorvaneEditor.h"
#include "product/CorvaneProcessor.h"
#include "support/HostWindowHider.h"
#include "support/TemporaryHome.h"
#include "support/Vst3TestHost.h"
#include "support/XlibTestSetup.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr const char* kAudioThreadName = "host audio";

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return (double) t.tv_sec + (double) t.tv_usec / 1.0e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double wallSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}

double loadAverage()
{
    return juce::File("/proc/loadavg").loadFileAsString().getDoubleValue();
}

// Threads by what they do, told by the kernel's names for them (15
// characters at most). Ended threads (a closed window's) fall in "other".
enum ThreadGroup
{
    kHostMessageThread, // this program's main thread
    kPluginMessageThread, // each bundle's own while no view of it is attached
    kTimerThread,       // JUCE's timer threads, one per JUCE copy
    kRenderThread,      // JUCE's shared OpenGL render thread
    kRasteriser,        // Mesa's llvmpipe threads
    kAudioThread,
    kGroups
};
const std::array<const char*, kGroups> kGroupNames { "host msg", "plug msg", "timers", "render", "llvmpipe", "audio" };

ThreadGroup groupOf(int tid, const juce::String& name)
{
    static const auto processName = juce::File("/proc/self/comm").loadFileAsString().trim();
    if (tid == (int) getpid())
        return kHostMessageThread;
    // JUCE names it "JUCE Plugin Message Thread", too long for the kernel, so
    // the gain plug-in's keeps the process's name; ours names it with the
    // first 15 characters.
    if (name == processName || name == "JUCE Plugin Mes")
        return kPluginMessageThread;
    if (name == "JUCE Timer")
        return kTimerThread;
    if (name == kAudioThreadName)
        return kAudioThread;
    if (name == "OpenGL Renderer")
        return kRenderThread;
    if (name.startsWith("llvmpipe"))
        return kRasteriser;
    return kGroups;
}

// CPU seconds of one thread: the scheduler's nanoseconds where the kernel
// keeps them, else the clock ticks of its stat line.
double threadSeconds(const juce::File& task)
{
    const auto schedstat = task.getChildFile("schedstat").loadFileAsString();
    if (schedstat.isNotEmpty())
        return (double) schedstat.getLargeIntValue() / 1.0e9;
    const auto stat = task.getChildFile("stat").loadFileAsString();
    // After the name in brackets: state, then 10 fields, then utime and stime.
    const auto fields = juce::StringArray::fromTokens(stat.fromLastOccurrenceOf(")", false, false), " ", "");
    if (fields.size() < 13)
        return 0.0;
    return (double) (fields[11].getLargeIntValue() + fields[12].getLargeIntValue()) / (double) sysconf(_SC_CLK_TCK);
}

struct Snapshot
{
    double wall = 0.0;
    double cpu = 0.0;
    long swaps = 0;
    std::map<int, std::pair<ThreadGroup, double>> threads; // by thread id
};

Snapshot takeSnapshot()
{
    Snapshot snapshot;
    for (const auto& task : juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false))
    {
        const int tid = task.getFileName().getIntValue();
        const auto group = groupOf(tid, task.getChildFile("comm").loadFileAsString().trim());
        snapshot.threads[tid] = { group, threadSeconds(task) };
    }
    snapshot.swaps = SwapCounter::count();
    snapshot.cpu = cpuSeconds();
    snapshot.wall = wallSeconds();
    return snapshot;
}

// One state's measurement, in percent of one core (frames per second apart).
struct Shares
{
    double process = 0.0;
    std::array<double, kGroups> groups {};
    double other = 0.0; // unnamed threads and threads that ended meanwhile
    double framesPerSecond = 0.0;

    // What a window is judged by: the process without the plug-ins' own
    // message threads. The gain plug-in's, as JUCE builds it, wakes every
    // millisecond until a view of it attaches, so opening its window would
    // count that polling as a saving of the window's.
    double withoutPluginMessageThreads() const { return process - groups[kPluginMessageThread]; }
};

Shares sharesBetween(const Snapshot& start, const Snapshot& end)
{
    Shares shares;
    const double wall = end.wall - start.wall;
    shares.process = 100.0 * (end.cpu - start.cpu) / wall;
    shares.other = shares.process;
    for (const auto& [tid, thread] : end.threads)
    {
        if (thread.first == kGroups)
            continue;
        const auto before = start.threads.find(tid);
        const double seconds = thread.second - (before != start.threads.end() ? before->second.second : 0.0);
        shares.groups[(size_t) thread.first] += 100.0 * seconds / wall;
        shares.other -= 100.0 * seconds / wall;
    }
    shares.framesPerSecond = (double) (end.swaps - start.swaps) / wall;
    return shares;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
}

// "lowest..highest", to show how far the runs spread.
juce::String range(const std::vector<double>& values)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return values.empty() ? juce::String() : juce::String(*low, 1) + ".." + juce::String(*high, 1);
}

// Each field the median over the runs on its own.
Shares medianOf(const std::vector<Shares>& runs)
{
    const auto field = [&](const std::function<double(const Shares&)>& get) {
        std::vector<double> values;
        for (const auto& run : runs)
            values.push_back(get(run));
        return median(values);
    };
    Shares result;
    result.process = field([](const Shares& s) { return s.process; });
    for (size_t g = 0; g < kGroups; ++g)
        result.groups[g] = field([g](const Shares& s) { return s.groups[g]; });
    result.other = field([](const Shares& s) { return s.other; });
    result.framesPerSecond = field([](const Shares& s) { return s.framesPerSecond; });
    return result;
}

// Runs the message loop the way a host's loop runs, asleep until the next
// event (JUCE's timed loop polls every millisecond, which alone costs more
// than a window at rest). Each step runs its delay after the one before; the
// loop ends with the last, or as soon as a step returns false.
struct Step
{
    int delayMs;
    std::function<bool()> action;
};

bool runSteps(std::vector<Step> steps)
{
    struct Runner : juce::Timer
    {
        std::vector<Step> steps;
        size_t next = 0;
        bool ok = true;
        void timerCallback() override
        {
            stopTimer(); // a step may run the loop itself for a moment
            ok = steps[next].action();
            if (ok && ++next < steps.size())
                startTimer(juce::jmax(1, steps[next].delayMs));
            else
                juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    } runner;
    runner.steps = std::move(steps);
    if (runner.steps.empty())
        return true;
    runner.startTimer(juce::jmax(1, runner.steps[0].delayMs));
    juce::MessageManager::getInstance()->runDispatchLoop();
    return runner.ok;
}

// A host opening a project gives each plug-in its saved state back.
void restoreOwnState(juce::AudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation(state);
    processor.setStateInformation(state.getData(), (int) state.getSize());
}

//==============================================================================
// In this process: the processor and editor built from the shared code.

// Counts the canvas's frames from its post-render hook.
class CountingEditor : public CorvaneEditor
{
public:
    using CorvaneEditor::CorvaneEditor;
    // Render thread.
    void postRenderCallback() override { ++m_nFrames; }
    std::atomic<int> m_nFrames { 0 };
};

struct InProcessWindow
{
    explicit InProcessWindow(bool restoreState)
    {
        if (restoreState)
            restoreOwnState(processor);
        editor = std::make_unique<CountingEditor>(&processor);
    }
    CorvaneProcessor processor;
    std::unique_ptr<CountingEditor> editor;
};

int measureInProcess(double seconds, bool secondWindowHidden, bool restoreState)
{
    TemporaryHome home; // the user's own settings stay untouched
    std::vector<std::unique_ptr<InProcessWindow>> windows;
    windows.push_back(std::make_unique<InProcessWindow>(restoreState));
    if (secondWindowHidden)
        windows.push_back(std::make_unique<InProcessWindow>(restoreState));
    int x = 0;
    for (auto& window : windows)
    {
        window->editor->init();
        window->editor->addToDesktop(0);
        window->editor->setTopLeftPosition(x, 0);
        window->editor->setVisible(true);
        x += window->editor->getWidth() + 10;
    }
    HostWindowHider hider;

    Snapshot start, end;
    std::vector<int> framesStart(windows.size()), frames(windows.size());
    // Let the contexts start up before measuring.
    const bool ok = runSteps({ { 1000,
                                 [&] {
                                     if (secondWindowHidden && ! hider.hide(*windows[1]->editor))
                                     {
                                         std::fprintf(stderr, "corvane-editor-idle-cpu: cannot hide the second window\n");
                                         return false;
                                     }
                                     for (size_t i = 0; i < windows.size(); ++i)
                                         framesStart[i] = windows[i]->editor->m_nFrames;
                                     start = takeSnapshot();
                                     return true;
                                 } },
                               { (int) (seconds * 1000.0), [&] {
                                    end = takeSnapshot();
                                    for (size_t i = 0; i < windows.size(); ++i)
                                        frames[i] = windows[i]->editor->m_nFrames - framesStart[i];
                                    return true;
                                } } });
    if (ok)
    {
        const double wall = end.wall - start.wall;
        const auto& editor = *windows[0]->editor;
        std::printf("editor %d x %d at rest for %.1f s%s%s: %.1f %% of one core, %.1f frames per second "
                    "(display rate %.1f Hz)",
                    editor.getWidth(), editor.getHeight(), wall, restoreState ? ", state restored" : "",
                    secondWindowHidden ? ", a second window open but hidden" : "",
                    sharesBetween(start, end).process, (double) frames[0] / wall,
                    editor.m_oglComponent.getFrameRateHz());
        if (secondWindowHidden)
            std::printf(", the hidden window %.1f frames per second", (double) frames[1] / wall);
        std::printf("\n");
    }
    for (auto& window : windows)
        window->editor->removeFromDesktop();
    return ok ? 0 : 2;
}

//==============================================================================
// Through the VST3 host: the bundles as a host loads them.

// Plays blocks of silence through every instance at the pace of real time,
// as a host's audio thread does while its transport stands still.
class SilencePlayer
{
public:
    explicit SilencePlayer(const std::vector<juce::AudioPluginInstance*>& instances) : m_instances(instances)
    {
        for (auto* instance : m_instances)
            m_buffers.emplace_back(
                juce::jmax(1, instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()),
                kBlockSize);
        m_midi.ensureSize(256);
        m_thread = std::thread([this] { run(); });
    }

    ~SilencePlayer()
    {
        m_bStop = true;
        m_thread.join();
    }

private:
    // Audio thread.
    void run()
    {
        pthread_setname_np(pthread_self(), kAudioThreadName);
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>((double) kBlockSize / kSampleRate));
        auto next = std::chrono::steady_clock::now();
        while (! m_bStop)
        {
            for (size_t i = 0; i < m_instances.size(); ++i)
            {
                m_buffers[i].clear();
                m_midi.clear();
                m_instances[i]->processBlock(m_buffers[i], m_midi);
            }
            next += period;
            std::this_thread::sleep_until(next);
        }
    }

    std::vector<juce::AudioPluginInstance*> m_instances;
    std::vector<juce::AudioBuffer<float>> m_buffers;
    juce::MidiBuffer m_midi;
    std::atomic<bool> m_bStop { false };
    std::thread m_thread;
};

struct HostedPlugin
{
    juce::String name;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::vector<Shares> none, shown, hidden; // one per run
};

// One plug-in's three states, appended to `steps`: no editor, the editor
// shown and left alone, the editor hidden by the window system; then the
// editor is closed.
void addStatesOf(HostedPlugin& plugin, int measureMs, HostWindowHider& hider, std::vector<Step>& steps)
{
    constexpr int kSettleClosedMs = 1000; // the closed editor's threads wind down
    constexpr int kSettleShownMs = 1500;  // the window opens and draws its first frames
    constexpr int kSettleHiddenMs = 700;  // frames already on their way end
    auto start = std::make_shared<Snapshot>();
    const auto begin = [start] {
        *start = takeSnapshot();
        return true;
    };
    const auto finish = [start](std::vector<Shares>& into) {
        into.push_back(sharesBetween(*start, takeSnapshot()));
    };

    steps.push_back({ kSettleClosedMs, begin });
    steps.push_back({ measureMs, [&plugin, finish] {
                         finish(plugin.none);
                         plugin.editor.reset(plugin.instance->createEditorIfNeeded());
                         if (plugin.editor == nullptr)
                         {
                             std::fprintf(stderr, "corvane-editor-idle-cpu: %s has no editor\n", plugin.name.toRawUTF8());
                             return false;
                         }
                         // In a host-like window of this program's, as a host embeds the bundle's view.
                         plugin.editor->setTopLeftPosition(40, 40);
                         plugin.editor->addToDesktop(0);
                         plugin.editor->setVisible(true);
                         return true;
                     } });
    steps.push_back({ kSettleShownMs, begin });
    steps.push_back({ measureMs, [&plugin, &hider, finish] {
                         finish(plugin.shown);
                         if (! hider.hide(*plugin.editor))
                         {
                             std::fprintf(stderr, "corvane-editor-idle-cpu: cannot hide %s's window\n", plugin.name.toRawUTF8());
                             return false;
                         }
                         return true;
                     } });
    steps.push_back({ kSettleHiddenMs, begin });
    steps.push_back({ measureMs, [&plugin, finish] {
                         finish(plugin.hidden);
                         plugin.editor.reset();
                         return true;
                     } });
}

int measureHosted(double seconds, int runs, bool restoreState, bool eachRun)
{
#ifndef CORVANE_BENCH_GAIN_VST3
    std::fprintf(stderr, "corvane-editor-idle-cpu: built without the gain plug-in; use --in-process\n");
    return 2;
#else
    if (! SwapCounter::isForwarding())
    {
        std::fprintf(stderr, "corvane-editor-idle-cpu: no glXSwapBuffers in this process\n");
        return 2;
    }
    const juce::File gainBundle(CORVANE_BENCH_GAIN_VST3);
    Vst3TestHost host;
    HostWindowHider hider;
    if (! hider.isAvailable())
    {
        std::fprintf(stderr, "corvane-editor-idle-cpu: cannot open the display to hide windows\n");
        return 2;
    }

    HostedPlugin ours { "Corvane", {}, {}, {}, {}, {} };
    HostedPlugin generic { "generic", {}, {}, {}, {}, {} };
    for (auto* plugin : { &ours, &generic })
    {
        const auto bundle = plugin == &ours ? Vst3TestHost::bundle() : gainBundle;
        juce::String error;
        plugin->instance = host.createInstanceOf(bundle, kSampleRate, kBlockSize, error);
        if (plugin->instance == nullptr || ! plugin->instance->hasEditor())
        {
            std::fprintf(stderr, "corvane-editor-idle-cpu: cannot load %s with an editor: %s\n",
                         bundle.getFullPathName().toRawUTF8(), error.toRawUTF8());
            return 2;
        }
        if (restoreState)
            restoreOwnState(*plugin->instance);
        plugin->instance->enableAllBuses();
        plugin->instance->prepareToPlay(kSampleRate, kBlockSize);
    }

    const double loadBefore = loadAverage();
    const long swapsBefore = SwapCounter::count();
    bool ok = true;
    {
        SilencePlayer player({ ours.instance.get(), generic.instance.get() });
        // The plug-ins take turns, and which goes first alternates, so that
        // what other processes do falls on both alike. One loop for all: once
        // stopped, JUCE's dispatch loop cannot run again.
        std::vector<Step> steps;
        for (int run = 0; run < runs; ++run)
        {
            steps.push_back({ 0, [run, runs] {
                                 std::fprintf(stderr, "run %d of %d...\n", run + 1, runs);
                                 return true;
                             } });
            for (auto* plugin : run % 2 == 0 ? std::array { &ours, &generic } : std::array { &generic, &ours })
                addStatesOf(*plugin, (int) (seconds * 1000.0), hider, steps);
        }
        ok = runSteps(std::move(steps));
    }
    const bool framesCounted = SwapCounter::count() > swapsBefore;
    for (auto* plugin : { &ours, &generic })
    {
        plugin->editor.reset();
        plugin->instance->releaseResources();
        plugin->instance.reset();
    }
    if (! ok)
        return 2;

    std::printf("The plug-in's window at rest beside JUCE's generic editor (the gain plug-in), both through the "
                "VST3 host%s,\nsilence played at %d samples / %.0f kHz; %.1f s per state, median of %d runs, "
                "percent of one core; load average %.1f -> %.1f\n\n",
                restoreState ? " with their state restored" : ", state not restored", kBlockSize,
                kSampleRate / 1000.0, seconds, runs, loadBefore, loadAverage());
    std::printf("%-24s %7s %6s %12s |", "", "process", "adds", "adds range");
    for (const auto* group : kGroupNames)
        std::printf(" %8s", group);
    std::printf(" %8s | %8s\n", "other", "frames/s");

    // Both no-editor measurements of a run are the same state: their mean is
    // the run's baseline. Ours' excess is then the plain difference between
    // the two windows' states of a run, the noisy baselines out. Both leave
    // the plug-ins' own message threads out (the "plug msg" column).
    std::vector<Shares> noEditor;
    std::vector<double> baseline;
    for (size_t r = 0; r < (size_t) runs; ++r)
    {
        noEditor.push_back(ours.none[r]);
        noEditor.push_back(generic.none[r]);
        baseline.push_back(0.5 * (ours.none[r].withoutPluginMessageThreads() + generic.none[r].withoutPluginMessageThreads()));
    }
    const auto adds = [&](const std::vector<Shares>& measured) {
        std::vector<double> values;
        for (size_t r = 0; r < measured.size(); ++r)
            values.push_back(measured[r].withoutPluginMessageThreads() - baseline[r]);
        return values;
    };
    const auto printRow = [&](const char* label, const std::vector<Shares>& measured, bool withAdds) {
        const auto shares = medianOf(measured);
        std::printf("%-24s %7.1f ", label, shares.process);
        if (withAdds)
            std::printf("%+6.1f %12s |", median(adds(measured)), range(adds(measured)).toRawUTF8());
        else
            std::printf("%6s %12s |", "", "");
        for (const auto share : shares.groups)
            std::printf(" %8.1f", share);
        std::printf(" %8.1f | ", shares.other);
        if (framesCounted)
            std::printf("%8.1f\n", shares.framesPerSecond);
        else
            std::printf("%8s\n", "?");
    };
    printRow("no editor", noEditor, false);
    printRow("Corvane, shown at rest", ours.shown, true);
    printRow("Corvane, hidden", ours.hidden, true);
    printRow("generic, shown at rest", generic.shown, true);
    printRow("generic, hidden", generic.hidden, true);

    const auto excess = [&](std::vector<Shares> HostedPlugin::*state) {
        std::vector<double> values;
        for (size_t r = 0; r < (size_t) runs; ++r)
            values.push_back((ours.*state)[r].withoutPluginMessageThreads() - (generic.*state)[r].withoutPluginMessageThreads());
        return values;
    };
    const auto shownExcess = excess(&HostedPlugin::shown), hiddenExcess = excess(&HostedPlugin::hidden);
    std::printf("\nCorvane's window adds more than the generic editor's: shown %+.1f (runs %s), hidden %+.1f (runs %s) "
                "points of one core\n",
                median(shownExcess), range(shownExcess).toRawUTF8(), median(hiddenExcess),
                range(hiddenExcess).toRawUTF8());
    if (eachRun)
        for (size_t r = 0; r < (size_t) runs; ++r)
            std::printf("run %zu: no editor %.1f / %.1f; Corvane shown %.1f (%.1f frames/s), hidden %.1f (%.1f frames/s); "
                        "generic shown %.1f, hidden %.1f\n",
                        r + 1, ours.none[r].process, generic.none[r].process, ours.shown[r].process,
                        ours.shown[r].framesPerSecond, ours.hidden[r].process, ours.hidden[r].framesPerSecond,
                        generic.shown[r].process, generic.hidden[r].process);
    if (! framesCounted)
        std::printf("(frames not counted: no buffer swap reached this program's glXSwapBuffers)\n");
    return 0;
#endif
}
} // namespace

int main(int argc, char* argv[])
{
    double seconds = 3.0;
    int runs = 3;
    bool inProcess = false, secondWindowHidden = false, restoreState = true, eachRun = false;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--in-process") == 0)
            inProcess = true;
        else if (std::strcmp(argv[i], "--second-window-hidden") == 0)
            inProcess = secondWindowHidden = true;
        else if (std::strcmp(argv[i], "--no-restore") == 0)
            restoreState = false;
        else if (std::strcmp(argv[i], "--each-run") == 0)
            eachRun = true;
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0)
            runs = std::atoi(argv[++i]);
        else if (juce::String(argv[i]).getDoubleValue() > 0.0)
            seconds = juce::jmax(1.0, juce::String(argv[i]).getDoubleValue());
        else
        {
            std::fprintf(stderr, "usage: corvane-editor-idle-cpu [SECONDS] [--runs N] [--no-restore] [--each-run]\n"
                                 "       corvane-editor-idle-cpu [SECONDS] --in-process [--second-window-hidden] [--no-restore]\n");
            return 2;
        }
    }
    if (std::getenv("DISPLAY") == nullptr)
    {
        std::fprintf(stderr, "corvane-editor-idle-cpu: no DISPLAY; run it under Xvfb\n");
        return 2;
    }
    prepareXlibForTests();
    juce::ScopedJuceInitialiser_GUI juce;
    return inProcess ? measureInProcess(seconds, secondWindowHidden, restoreState)
                     : measureHosted(seconds, runs, restoreState, eachRun);
}

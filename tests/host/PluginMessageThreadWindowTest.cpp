// The message thread a plug-in runs of its own while no host view is
// attached: JUCE's class as patched at configure time, driven directly. It
// takes over JUCE's message thread, so it runs in a child process; run()
// opens the X display, so under Xvfb.

#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>
#include CORVANE_PATCHED_MESSAGE_THREAD_HEADER

#include "support/TestChildProcess.h"
#include "support/ThreadCpu.h"
#include "support/XlibTestSetup.h"

#include <mutex>

namespace
{
// JUCE's name for the thread, as the kernel keeps it.
const juce::String kThreadName = "JUCE Plugin Mes";

double nowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

// Milliseconds from posting a message (from this thread) until it has run.
double postedMessageDelayMs()
{
    juce::WaitableEvent ran;
    const auto posted = nowMs();
    juce::MessageManager::callAsync([&] { ran.signal(); });
    return ran.wait(5000) ? nowMs() - posted : 5000.0;
}

struct Ticker : juce::Timer
{
    void timerCallback() override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        times.push_back(nowMs());
    }
    std::mutex mutex;
    std::vector<double> times;
};

// Runs fn on the message thread and waits for it.
void onMessageThread(std::function<void()> fn)
{
    juce::WaitableEvent done;
    juce::MessageManager::callAsync([&] {
        fn();
        done.signal();
    });
    ASSERT_TRUE(done.wait(5000));
}
} // namespace

TEST(PluginMessageThread, SleepsUntilAMessageTimerOrDescriptorIsDueAndStopsAtOnce)
{
    TestChildProcess child;
    ASSERT_TRUE(child.start("PluginMessageThread.ChildDrivesTheThread", "run"));
    EXPECT_TRUE(child.waitAndCheckPassed(60000)) << child.getOutput();
}

TEST(PluginMessageThread, ChildDrivesTheThread)
{
    if (TestChildProcess::getTask().isEmpty())
        GTEST_SKIP() << "runs only as the child of SleepsUntilAMessageTimerOrDescriptorIsDueAndStopsAtOnce";

    // Well under the thread's safety timeout (two seconds): a wake-up that
    // did not come would show.
    constexpr double kAtOnceMs = 100.0;

    prepareXlibForTests();
    juce::ScopedJuceInitialiser_GUI juce;
    auto thread = std::make_unique<juce::MessageThread>();
    ASSERT_FALSE(juce::MessageManager::getInstance()->isThisTheMessageThread());
    ASSERT_EQ(ThreadCpu::named(kThreadName).second, 1);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round == 0 ? "first start" : "started again");

        // A message posted while it sleeps runs at once, each time.
        for (int i = 0; i < 3; ++i)
        {
            juce::Thread::sleep(150);
            EXPECT_LT(postedMessageDelayMs(), kAtOnceMs);
        }

        // A timer (its thread posts to the message queue) keeps its period.
        Ticker ticker;
        onMessageThread([&] { ticker.startTimer(20); });
        juce::Thread::sleep(1000);
        onMessageThread([&] { ticker.stopTimer(); });
        {
            const std::lock_guard<std::mutex> lock(ticker.mutex);
            EXPECT_GE(ticker.times.size(), 40u);
            for (size_t i = 1; i < ticker.times.size(); ++i)
                EXPECT_LT(ticker.times[i] - ticker.times[i - 1], kAtOnceMs) << "tick " << i;
        }

        // A descriptor registered while it sleeps is watched from then on.
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        juce::WaitableEvent readable;
        juce::Thread::sleep(150);
        juce::LinuxEventLoop::registerFdCallback(pipeFds[0], [&](int fd) {
            char byte;
            [[maybe_unused]] auto n = ::read(fd, &byte, 1);
            readable.signal();
        });
        juce::Thread::sleep(150);
        const auto written = nowMs();
        ASSERT_EQ(::write(pipeFds[1], "x", 1), 1);
        EXPECT_TRUE(readable.wait(5000));
        EXPECT_LT(nowMs() - written, kAtOnceMs);
        juce::LinuxEventLoop::unregisterFdCallback(pipeFds[0]);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);

        // With nothing due it costs next to nothing.
        juce::Thread::sleep(300);
        const auto cpuStart = ThreadCpu::named(kThreadName).first;
        const auto wallStart = nowMs();
        juce::Thread::sleep(3000);
        const double share = (double) (ThreadCpu::named(kThreadName).first - cpuStart) / ((nowMs() - wallStart) * 1.0e6);
        RecordProperty(round == 0 ? "idle, percent of a core" : "idle after a restart, percent of a core",
                       juce::String(100.0 * share, 4).toStdString());
        EXPECT_LE(share, 0.002);

        // A host's view attaching stops it from the host's thread: at once,
        // also while it sleeps.
        postedMessageDelayMs();
        juce::Thread::sleep(150);
        const auto stopStart = nowMs();
        thread->stop();
        EXPECT_LT(nowMs() - stopStart, kAtOnceMs);
        // Its run has ended; the system thread itself goes a moment later
        // (much later in sanitizer builds on a busy machine).
        for (int i = 0; i < 200 && ThreadCpu::named(kThreadName).second != 0; ++i)
            juce::Thread::sleep(10);
        EXPECT_EQ(ThreadCpu::named(kThreadName).second, 0);

        if (round == 0)
        {
            thread->start();
            ASSERT_FALSE(juce::MessageManager::getInstance()->isThisTheMessageThread());
        }
    }

    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    thread.reset();
}

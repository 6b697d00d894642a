// Starting the desktop's opener: every child is reaped once it ends, and an
// opener that cannot be executed is a failure the caller sees and logs.

#include "framework/gui/TaJuceMenu.h"
#include "framework/platform/TaJuceChildReaper.h"
#include "framework/platform/TaJucePlatform.h"
#include "framework/processor/TaJuceWebAddress.h"
#include "support/CapturingLogger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
struct ChildState
{
    int running = 0, zombies = 0;
};

// This process's children, read from /proc: "pid (comm) S ppid ...",
// leaving out those named in `ignored`.
ChildState scanChildren(const juce::StringArray& ignored = {}, juce::StringArray* pids = nullptr)
{
    ChildState state;
    const auto self = juce::String((int) ::getpid());
    for (const auto& entry : juce::File("/proc").findChildFiles(juce::File::findDirectories, false, "[0-9]*"))
    {
        const auto stat = entry.getChildFile("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens(stat.fromLastOccurrenceOf(")", false, false).trim(), " ", "");
        if (fields.size() < 2 || fields[1] != self || ignored.contains(entry.getFileName()))
            continue;
        if (pids != nullptr)
            pids->add(entry.getFileName());
        if (fields[0] == "Z")
            ++state.zombies;
        else
            ++state.running;
    }
    return state;
}

// PATH pointed at a folder of the test's own, put back afterwards.
struct ScopedPath
{
    explicit ScopedPath(const juce::File& folder) : m_strPrevious(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "")
    {
        ::setenv("PATH", folder.getFullPathName().toRawUTF8(), 1);
    }
    ~ScopedPath() { ::setenv("PATH", m_strPrevious.c_str(), 1); }
    std::string m_strPrevious;
};

struct OpenerTest : ::testing::Test
{
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();
    juce::File record = folder.getChildFile("opened.txt");

    // Children of earlier tests in this process (JUCE's desktop start-up
    // runs a settings program of its own) are not this test's.
    juce::StringArray earlierChildren;

    ChildState children() const { return scanChildren(earlierChildren); }

    void SetUp() override
    {
        scanChildren({}, &earlierChildren);
        ASSERT_TRUE(folder.createDirectory());
        ASSERT_TRUE(TaJuceWebAddress::set("http://127.0.0.1:9"));
    }
    void TearDown() override
    {
        TaJuceWebAddress::set(TaJuceWebAddress::getDefault());
        folder.deleteRecursively();
    }

    // An "xdg-open" that notes its argument and ends after `seconds`.
    void installOpener(const char* seconds)
    {
        const auto opener = folder.getChildFile("xdg-open");
        ASSERT_TRUE(opener.replaceWithText("#!/bin/sh\necho \"$1\" >> '" + record.getFullPathName()
                                           + "'\nexec /bin/sleep " + seconds + "\n",
                                           false, false, "\n"));
        ASSERT_TRUE(opener.setExecutePermission(true));
    }

    static bool waitUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 1000 && ! done(); ++i)
            juce::Thread::sleep(10);
        return done();
    }
};

TEST_F(OpenerTest, LinksOpenedSeveralTimesLeaveNoZombieBehind)
{
    // Openers that end at once and ones that linger past the call.
    installOpener("0.3");
    ScopedPath path(folder);
    TaJuceMenu menu;
    CapturingLogger log;
    for (int i = 0; i < 3; ++i)
        menu.openHotlink("DOWNLOAD_CR", true, false);
    menu.openFeedbackPage();
    EXPECT_TRUE(TaJucePlatform::openWithDefaultApplication("https://example.invalid/a b"));
    installOpener("0");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(TaJucePlatform::openWithDefaultApplication("/tmp/file " + juce::String(i)));

    ASSERT_TRUE(waitUntil([&] { return juce::StringArray::fromLines(record.loadFileAsString().trim()).size() == 8; }));
    const auto opened = juce::StringArray::fromLines(record.loadFileAsString().trim());
    // The children run side by side, so their notes come in any order.
    EXPECT_TRUE(opened.joinIntoString("|").contains("hotlink=DOWNLOAD_CR")) << opened.joinIntoString("|");
    EXPECT_TRUE(opened.contains("https://example.invalid/a b")); // one argument, no shell in between
    EXPECT_TRUE(opened.contains("/tmp/file 2"));
    EXPECT_EQ(log.countLinesContaining({ "could not start" }), 0);

    // Every child ends and is reaped; none stays as a zombie.
    EXPECT_TRUE(waitUntil([this] { const auto s = children(); return s.running + s.zombies == 0; }));
    EXPECT_EQ(children().zombies, 0);
    EXPECT_EQ(TaJuceChildReaper::getNumPending(), 0);
}

TEST_F(OpenerTest, AnOpenerThatCannotRunIsAFailureAndLogged)
{
    const struct
    {
        const char* szCase;
        const char* szContent; // null: no opener at all
        bool bExecutable;
    } cases[] = {
        { "missing", nullptr, false },
        { "not executable", "#!/bin/sh\nexit 0\n", false },
        { "interpreter missing", "#!/nonexistent/sh\nexit 0\n", true },
    };
    ScopedPath path(folder);
    TaJuceMenu menu;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szCase);
        const auto opener = folder.getChildFile("xdg-open");
        opener.deleteFile();
        if (c.szContent != nullptr)
        {
            ASSERT_TRUE(opener.replaceWithText(c.szContent, false, false, "\n"));
            ASSERT_TRUE(opener.setExecutePermission(c.bExecutable));
        }
        CapturingLogger log;
        EXPECT_FALSE(TaJucePlatform::openWithDefaultApplication("https://example.invalid/"));
        menu.openHotlink("DOWNLOAD_CR", true, false);
        EXPECT_EQ(log.countLinesContaining({ "Menu: could not start the browser for", "DOWNLOAD_CR" }), 1);
        EXPECT_EQ(TaJuceChildReaper::getNumPending(), 0);
    }
    const auto left = children();
    EXPECT_EQ(left.running + left.zombies, 0);
}
} // namespace

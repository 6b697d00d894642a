// The update check: the version reply's reading, and whole checks against a
// server the test runs on 127.0.0.1.

#include "framework/gui/TaJuceMenu.h"
#include "framework/processor/TaJuceIdentity.h"
#include "framework/processor/TaJuceWebAddress.h"
#include "support/CapturingLogger.h"
#include "support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <thread>

using Outcome = TaJuceUpdateCheck::EOutcome;
using Failure = TaJuceUpdateCheck::EFailure;

namespace
{
TEST(TaJuceUpdateCheck, ReadsTheVersionReply)
{
    // One row per reply. szLatest is the version the result must carry, and it is empty for every
    // row that has no usable entry for the product.
    const struct
    {
        const char* szReply;
        Outcome eOutcome;
        const char* szLatest;
    } cases[] = {
        { "VERSION_Other,2.0.0.0,VERSION_Corvane,1.1.0.7", Outcome::NewerVersion, "1.1.0.7" },
        { "VERSION_Corvane,1.2", Outcome::NewerVersion, "1.2" },                  // padded to 1.2.0.0
        { "VERSION_Corvane,1.1.0.6", Outcome::CurrentVersion, "1.1.0.6" },
        { "VERSION_Corvane,1.1.0.6\r\n", Outcome::CurrentVersion, "1.1.0.6" },    // a line end after the reply
        { "VERSION_Corvane,1.1.0.5", Outcome::PreReleaseVersion, "1.1.0.5" },
        { "VERSION_Corvane,1.1.0.7,VERSION_Corvane,1.1.0.5", Outcome::NewerVersion, "1.1.0.7" }, // first one counts
        { "VERSION_Other,1.1.0.7", Outcome::ServerError, "" },                    // key absent
        { "", Outcome::ServerError, "" },
        { "\"VERSION_Corvane\",1.1.0.7", Outcome::ServerError, "" },              // a quoted key is another token
        { "\"VERSION_Corvane,1.1.0.7\"", Outcome::ServerError, "" },
        { "VERSION_Corvane,\"1.1.0.7\"", Outcome::ServerError, "" },
        { "version_corvane,1.1.0.7", Outcome::ServerError, "" },
        { "VERSION_Corvane", Outcome::ServerError, "" },                          // key without a version
        { "VERSION_Corvane,beta", Outcome::ServerError, "" },
        { "VERSION_Corvane,1..7", Outcome::ServerError, "" },
        { "<html><body>Not here</body></html>", Outcome::ServerError, "" },
    };

    for (const auto& c : cases)
    {
        // Only the reply text is parsed here. No server or menu is involved, so only the parsing
        // rules are tested.
        const auto result = TaJuceUpdateCheck::evaluateReply(c.szReply, "Corvane", "1.1.0.6");
        // Streaming the reply into each expectation names the failing row, because the loop itself
        // gives no case index.
        EXPECT_EQ(result.eOutcome, c.eOutcome) << c.szReply;
        EXPECT_EQ(result.strLatestVersion, juce::String(c.szLatest)) << c.szReply;
        // Every ServerError that comes from parsing must give NoEntryForProduct as its reason, and
        // every other outcome must give None. The other reasons appear only in the server tests
        // below.
        EXPECT_EQ(result.eFailure, c.eOutcome == Outcome::ServerError ? Failure::NoEntryForProduct : Failure::None)
            << c.szReply;
    }
}

// The menu's check with the web address pointed at a local server.
struct UpdateCheckAgainstServer : ::testing::Test
{
    // Each test sends the web address to this fixture's own server. TearDown puts the default
    // back, so the redirect cannot reach other tests.
    void SetUp() override { ASSERT_TRUE(TaJuceWebAddress::set(server.getAddress())); }
    void TearDown() override { TaJuceWebAddress::set(TaJuceWebAddress::getDefault()); }

    // Starts a check and polls until a result exists. The EXPECT after the start accepts either a
    // check still running or one that has already finished.
    TaJuceUpdateCheck::Result check(int timeoutMs = 3000)
    {
        menu.setWebTimeoutMs(timeoutMs);
        menu.startUpdateCheck();
        EXPECT_TRUE(menu.isUpdateCheckRunning() || menu.getUpdateCheckResult().has_value());
        // At most 1000 sleeps of 5 ms, about 5 s, which is longer than the 3000 ms default
        // timeout. A check that times out therefore still reports before polling gives up.
        for (int i = 0; i < 1000 && ! menu.getUpdateCheckResult(); ++i)
            juce::Thread::sleep(5);
        const auto result = menu.getUpdateCheckResult();
        EXPECT_TRUE(result.has_value());
        // A default Result stands in when no result came, so the caller's field checks still run;
        // the EXPECT above has already recorded the failure.
        return result.value_or(TaJuceUpdateCheck::Result {});
    }

    // The server is declared before the menu, so it is destroyed after the menu, because members
    // are destroyed in reverse order.
    LocalHttpServer server;
    TaJuceMenu menu;
};

TEST_F(UpdateCheckAgainstServer, ComparesTheServersVersionWithTheInstalledOne)
{
    // Another product's entry comes first, with a higher version. The check must skip it and use
    // only Corvane's 1.1.0.7.
    server.setReply(200, "VERSION_Other,9.0.0.0,VERSION_Corvane,1.1.0.7");
    auto result = check();
    EXPECT_EQ(result.eOutcome, Outcome::NewerVersion);
    EXPECT_EQ(result.strLatestVersion, "1.1.0.7");
    EXPECT_EQ(result.nHttpStatus, 200);

    // The plugin's own version string makes the server's version equal the installed one, whatever
    // that version is.
    server.setReply(200, "VERSION_Corvane," + getPluginVersionString().toStdString());
    EXPECT_EQ(check().eOutcome, Outcome::CurrentVersion);

    // Each check sends exactly one request, so two checks leave two targets. The first target,
    // joined to the server address, must match the URL that getHotlinkUrl builds for GET_VERSIONS.
    const auto targets = server.getRequestTargets();
    ASSERT_EQ(targets.size(), 2);
    EXPECT_EQ(server.getAddress() + targets[0], menu.getHotlinkUrl("GET_VERSIONS"));
}

TEST_F(UpdateCheckAgainstServer, FailuresAreServerErrorsWithTheirReason)
{
    // The logger collects lines for the whole test, so the counts below include every check made
    // so far.
    CapturingLogger log;

    // A 404 page that even names the key is not an answer.
    server.setReply(404, "VERSION_Corvane,1.1.0.7");
    auto result = check();
    EXPECT_EQ(result.eOutcome, Outcome::ServerError);
    EXPECT_EQ(result.eFailure, Failure::HttpStatus);
    EXPECT_EQ(result.nHttpStatus, 404);
    // Exactly one line holds both the script name and the status, so the 404 is logged once.
    EXPECT_EQ(log.countLinesContaining({ "hotlink.php", "HTTP status 404" }), 1);

    // A body one byte longer than knMaxReplyBytes is enough to give UnreadableReply.
    server.setReply(200, std::string(TaJuceWebRequest::knMaxReplyBytes + 1, 'x'));
    EXPECT_EQ(check().eFailure, Failure::UnreadableReply);

    server.setReply(200, "VERSION_Other,1.0");
    EXPECT_EQ(check().eFailure, Failure::NoEntryForProduct);
    // The logger has seen all three earlier checks, yet exactly one line reports that no version
    // was found for Corvane.
    EXPECT_EQ(log.countLinesContaining({ "Update check", "no version", "Corvane" }), 1);

    // Nothing accepts connections at this port. Setting it replaces the server that SetUp chose,
    // and TearDown still restores the default.
    RefusingLocalPort refusing;
    ASSERT_TRUE(TaJuceWebAddress::set(refusing.getAddress()));
    result = check();
    EXPECT_EQ(result.eOutcome, Outcome::ServerError);
    EXPECT_EQ(result.eFailure, Failure::NoConnection);
}

TEST_F(UpdateCheckAgainstServer, ServerThatNeverAnswersEndsByTheTimeout)
{
    CapturingLogger log;
    server.setNeverAnswer();

    const auto started = juce::Time::getMillisecondCounterHiRes();
    // A 300 ms timeout. Elapsed time of at least 290 ms allows for timer granularity, and the 1500
    // ms upper bound shows the timeout ended the check long before the 5 s poll limit.
    const auto result = check(300);
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

    EXPECT_EQ(result.eOutcome, Outcome::ServerError);
    EXPECT_EQ(result.eFailure, Failure::TimedOut);
    EXPECT_GE(elapsed, 290.0);
    EXPECT_LT(elapsed, 1500.0);
    EXPECT_EQ(log.countLinesContaining({ "no reply within 300 ms" }), 1);
    // The server received one request only, so a timeout is not retried.
    EXPECT_EQ(server.getRequestTargets().size(), 1);

    // Abandoning a check that hangs returns promptly.
    menu.setWebTimeoutMs(60000);
    // With a 60 s timeout the request is still hanging when cancelled. The 100 ms sleep gives the
    // request time to reach the server.
    menu.startUpdateCheck();
    juce::Thread::sleep(100);
    const auto abandoned = juce::Time::getMillisecondCounterHiRes();
    // Cancelling must return in under 1.5 s, far less than the timeout, and it leaves no result
    // behind.
    menu.cancelUpdateCheck();
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - abandoned, 1500.0);
    EXPECT_FALSE(menu.getUpdateCheckResult().has_value());
}

TEST_F(UpdateCheckAgainstServer, HotlinkReplyIsReadOffTheMessageThread)
{
    server.setReply(200, "VERSION_Corvane,1.1.0.7");
    juce::String reply;
    // openHotlink runs on a plain thread with no message loop. It returns the body for status 200
    // and an empty string for a 404, even though that body names the key.
    std::thread reader([&] { reply = menu.openHotlink("GET_VERSIONS", false, true); });
    reader.join();
    EXPECT_EQ(reply, "VERSION_Corvane,1.1.0.7");

    server.setReply(404, "VERSION_Corvane,1.1.0.7");
    std::thread([&] { reply = menu.openHotlink("GET_VERSIONS", false, true); }).join();
    EXPECT_EQ(reply, "");
}

// The screen's way: the result comes to a callback on the message thread.
TEST_F(UpdateCheckAgainstServer, ResultArrivesOnTheMessageThread)
{
    // Creates the MessageManager that the callback is posted to and that runDispatchLoopUntil
    // pumps.
    juce::ScopedJuceInitialiser_GUI juce;
    server.setReply(200, "VERSION_Corvane,1.1.0.5");

    std::optional<TaJuceUpdateCheck::Result> received;
    bool bOnMessageThread = false;
    // The callback stores the result and records whether it ran on the message thread.
    menu.startUpdateCheck([&](const TaJuceUpdateCheck::Result& result) {
        received = result;
        bOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    });
    // The check is still running right after the start, so the result is not delivered inside
    // startUpdateCheck.
    EXPECT_TRUE(menu.isUpdateCheckRunning());
    // Pumps the message loop for up to 300 × 10 ms. Without pumping, the queued callback would
    // never run.
    for (int i = 0; i < 300 && ! received; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);

    ASSERT_TRUE(received.has_value());
    EXPECT_TRUE(bOnMessageThread);
    EXPECT_EQ(received->eOutcome, Outcome::PreReleaseVersion);
    // After the callback has run, the check no longer counts as running.
    EXPECT_FALSE(menu.isUpdateCheckRunning());

    // A check abandoned before its answer arrives calls nobody.
    bool bCalled = false;
    menu.startUpdateCheck([&](const TaJuceUpdateCheck::Result&) { bCalled = true; });
    juce::Thread::sleep(200); // the reply is there by now, its callback still queued
    // Cancelling after the reply is queued, then pumping for 50 ms, proves that a callback already
    // queued is dropped rather than run.
    menu.cancelUpdateCheck();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_FALSE(bCalled);
}
} // namespace

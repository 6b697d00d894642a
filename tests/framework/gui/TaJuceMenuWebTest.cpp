// The menu's links: the hot-link and feedback addresses and how they are
// opened (an argument list for the desktop's opener, never a shell line).

#include "framework/gui/TaJuceMenu.h"
#include "framework/gui/TaJuceWebLinks.h"
#include "framework/platform/TaJucePlatform.h"
#include "framework/processor/TaJuceIdentity.h"
#include "framework/processor/TaJuceWebAddress.h"
#include "product/CorvaneProcessor.h"
#include "support/CapturingLogger.h"
#include "support/GuiTestEditor.h"
#include "support/ScopedNoDisplay.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
// The query's keys and unescaped values as a server reads them (JUCE's own
// parser drops a key without a value).
juce::StringPairArray readQuery(const juce::String& url)
{
    // Everything after the first "?" is split at each "&", and each piece is unescaped only
    // afterwards, so an escaped "&" or "=" stays inside its value. A piece with no "=" still gets
    // an entry, with an empty value. A repeated key overwrites the earlier one.
    juce::StringPairArray pairs;
    for (const auto& item : juce::StringArray::fromTokens(url.fromFirstOccurrenceOf("?", false, false), "&", ""))
        pairs.set(juce::URL::removeEscapeChars(item.upToFirstOccurrenceOf("=", false, false)),
                  juce::URL::removeEscapeChars(item.fromFirstOccurrenceOf("=", false, false)));
    return pairs;
}

// The format word is the platform and format in capitals joined by an underscore, as "Linux" and
// "VST3" give "LINUX_VST3". The full address fixes the key order: id, version, hotlink, format,
// procdepth.
TEST(TaJuceWebLinks, HotlinkAddressNamesProductVersionLinkAndFormat)
{
    EXPECT_EQ(TaJuceWebLinks::getHotlinkFormatWord("Linux", "VST3"), "LINUX_VST3");
    EXPECT_EQ(TaJuceWebLinks::buildHotlinkUrl("https://www.tavikaudio.com", "Corvane", "1.1.0.6", "LINUX_VST3",
                                              "DOWNLOAD_CR")
                  .toString(true),
              "https://www.tavikaudio.com/hotlink.php?id=Corvane&version=1.1.0.6&hotlink=DOWNLOAD_CR"
              "&format=LINUX_VST3&procdepth=3264");

    // A value cannot add keys, change the page or leave the query.
    const auto url = TaJuceWebLinks::buildHotlinkUrl("http://127.0.0.1:9", "Corvane", "1.1.0.6", "LINUX_VST3",
                                                     "X&procdepth=1#/../../evil ;$(id)");
    const auto text = url.toString(true);
    EXPECT_TRUE(text.startsWith("http://127.0.0.1:9/hotlink.php?id=Corvane&")) << text;
    EXPECT_FALSE(text.containsAnyOf(" #;$")) << text;
    const juce::URL reparsed(text);
    EXPECT_EQ(reparsed.getParameterNames(),
              juce::StringArray({ "id", "version", "hotlink", "format", "procdepth" }));
    EXPECT_EQ(reparsed.getParameterValues()[2], "X&procdepth=1#/../../evil ;$(id)");
}

TEST(TaJuceWebLinks, FeedbackHostNamesTheHostBehindTheAudioUnitService)
{
    // Each row is a raw host name, an id and the name the feedback page should show. Both host
    // names that begin with AUHostingServiceXPC, the "_arrow" one included, are named by their id,
    // and an empty id gives "Final Cut Pro". REAPER with an empty id comes back unchanged.
    const struct
    {
        const char* szHost;
        const char* szId;
        const char* szExpected;
    } cases[] = {
        { "REAPER", "", "REAPER" },
        { "AUHostingServiceXPC_arrow", "com.apple.logic.pro", "Logic Pro X" },
        { "AUHostingServiceXPC", "com.apple.mainstage", "Mainstage" },
        { "AUHostingServiceXPC", "com.apple.garageband", "Garage Band" },
        { "AUHostingServiceXPC", "", "Final Cut Pro" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TaJuceWebLinks::getFeedbackHostName(c.szHost, c.szId), juce::String(c.szExpected)) << c.szHost;
}

struct MenuWeb : ::testing::Test
{
    void SetUp() override
    {
        // Every link built in these tests uses this address. The ASSERT stops the test if set
        // rejects it, and TearDown restores the default so later tests start from the normal
        // address.
        ASSERT_TRUE(TaJuceWebAddress::set("http://127.0.0.1:9"));
        // The starter stands in for launching a process: it records each argument list and reports
        // success. The tests then read exactly what would have run, without opening anything.
        menu.setProcessStarter([this](const juce::StringArray& arguments) {
            started.push_back(arguments);
            return true;
        });
    }
    void TearDown() override { TaJuceWebAddress::set(TaJuceWebAddress::getDefault()); }

    TaJuceMenu menu;
    std::vector<juce::StringArray> started;
};

TEST_F(MenuWeb, HotlinkOpensThroughTheOpenerAsOneArgument)
{
    // The format part depends on the build's plugin format, so only the prefix up to "LINUX_" and
    // the fixed ending are checked.
    const auto url = menu.getHotlinkUrl("DOWNLOAD_CR");
    EXPECT_TRUE(url.startsWith("http://127.0.0.1:9/hotlink.php?id=Corvane&version=1.1.0.6&hotlink=DOWNLOAD_CR"
                               "&format=LINUX_"))
        << url;
    EXPECT_TRUE(url.endsWith("&procdepth=3264")) << url;

    // With the second argument true the link goes to the opener as two arguments, the opener's
    // name and the URL whole, never as a command line. The call returns an empty string.
    EXPECT_EQ(menu.openHotlink("DOWNLOAD_CR", true, false), "");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], juce::StringArray(juce::String("xdg-open"), url));

    // With the second argument false nothing is started, so the count stays at one.
    EXPECT_EQ(menu.openHotlink("BACK_BUTTON_NORMAL", false, false), "");
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(MenuWeb, FeedbackPageDescribesProductHostAndMachine)
{
    menu.openFeedbackPage();
    ASSERT_EQ(started.size(), 1u);
    ASSERT_EQ(started[0].size(), 2);
    EXPECT_EQ(started[0][0], "xdg-open");

    const auto& text = started[0][1];
    EXPECT_TRUE(text.startsWith("http://127.0.0.1:9/feedback/?product=Corvane_1&version=1.1.0.6&os=")) << text;
    // readQuery keeps keys in arrival order, so the key list below checks the order as well as the
    // set of keys.
    const auto query = readQuery(text);
    EXPECT_EQ(query.getAllKeys(),
              juce::StringArray({ "product", "version", "os", "format", "host", "cpu", "ram", "gpu", "ogl", "arch" }));

    const auto values = menu.getFeedbackValues();
    // The decoded values equal getFeedbackValues in order, so escaping loses no character.
    EXPECT_EQ(query.getAllValues(), values.getAllValues()); // escaped on the way, whole on arrival
    EXPECT_EQ(values["os"], juce::SystemStats::getOperatingSystemName());
    EXPECT_EQ(values["host"], getPluginHostName());
    // Only the CPU text's ending, " cores <speed> MHz", is checked; its beginning is not fixed
    // here.
    EXPECT_TRUE(values["cpu"].endsWith(" cores " + juce::String(juce::SystemStats::getCpuSpeedInMegahertz()) + " MHz"))
        << values["cpu"];
    EXPECT_EQ(values["ram"], juce::String(juce::SystemStats::getMemorySizeInMegabytes()) + " MBs");
    EXPECT_EQ(values["arch"], TaJucePlatform::getArchitectureWord());
    // No editor yet: no driver strings.
    EXPECT_EQ(values["gpu"], " ");
    EXPECT_EQ(values["ogl"], "");
}

TEST_F(MenuWeb, FeedbackPageNamesTheEditorsGraphicsDriver)
{
    // The GUI is initialised without a display, and a temporary home keeps the processor's files
    // out of the real one. The driver strings are set directly on the test editor.
    ScopedNoDisplay noDisplay;
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    CorvaneProcessor processor;
    GuiTestEditor editor { &processor };
    editor.m_strOpenGLVendor = "Mesa/X.org";
    editor.m_strOpenGLRenderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    editor.m_strOpenGLVersion = "4.5 (Compatibility Profile) Mesa 22.3.6";
    menu.setEditor(&editor);

    menu.openFeedbackPage();
    ASSERT_EQ(started.size(), 1u);
    const auto query = readQuery(started[0][1]);
    // The vendor and renderer arrive joined by one space.
    EXPECT_EQ(query["gpu"], "Mesa/X.org llvmpipe (LLVM 15.0.6, 256 bits)");
    EXPECT_EQ(query["ogl"], "4.5 (Compatibility Profile) Mesa 22.3.6");
    // Spaces and commas are escaped in the raw URL yet come back whole after readQuery.
    EXPECT_FALSE(started[0][1].containsAnyOf(" ,")) << started[0][1];

    // The message thread never waits for a reply.
    CapturingLogger log;
    // A third argument of true asks for a reply. Called here, the request is not read: one log
    // line names the hotlink and the reason, and an empty string returns at once.
    EXPECT_EQ(menu.openHotlink("GET_VERSIONS", false, true), "");
    EXPECT_EQ(log.countLinesContaining({ "GET_VERSIONS", "not read on the message thread" }), 1);
    // The editor is a local and is destroyed before the fixture's menu, so the menu's pointer to
    // it is cleared first.
    menu.setEditor(nullptr);
}
} // namespace

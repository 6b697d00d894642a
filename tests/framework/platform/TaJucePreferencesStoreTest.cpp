/*
 * Tests a per-domain preference store that keeps one XML file in a vendor folder under the
 * temporary home. The cases cover where the file goes, reading hand-written files, and what
 * happens to damaged files: they read as empty, are reported once, and are set aside as ".corrupt"
 * on the next write. They also check that writes are atomic and leave no temporary files, that
 * updates from many threads and several processes are all kept, and that bad domain names are
 * refused. Every test reads back through fresh store objects, so results come from the file on
 * disk.
 */
#include "framework/platform/TaJucePreferencesStore.h"

#include "support/CapturingLogger.h"
#include "support/TemporaryHome.h"
#include "support/TestChildProcess.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace
{
// Two domains, so a test can show that one domain's file never leaks into or changes the other's.
const juce::String kDomain = "com.tavikaudio.StoreTest_1";
const juce::String kOtherDomain = "com.tavikaudio.OtherProduct_1";

class TaJucePreferencesStoreTest : public ::testing::Test
{
protected:
    TemporaryHome m_home;
    // Tests compare log counts before and after a step, because earlier steps in the same test
    // also write into this logger.
    CapturingLogger m_log;

    juce::File getVendorFolder() const { return m_home.getFolder().getChildFile(".config/TAVIK Audio"); }

    // Writes bytes exactly as given (juce::File's text writers would convert them).
    static void writeRawFile(const juce::File& file, const juce::MemoryBlock& bytes)
    {
        file.getParentDirectory().createDirectory();
        std::ofstream out(file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(bytes.getData()), (std::streamsize) bytes.getSize());
        // An ASSERT in a void helper returns only from the helper, so the calling test runs on
        // after a failed write.
        ASSERT_TRUE(out.good());
    }

    // strlen stops at the first zero byte, so content with embedded zeros is built with an
    // explicit length instead.
    static juce::MemoryBlock bytesOf(const char* szText) { return juce::MemoryBlock(szText, std::strlen(szText)); }

    static juce::String readString(const juce::String& domain, const juce::String& key)
    {
        // The marker stays only if readString leaves the value untouched for a missing key, which
        // tells absent apart from an empty string.
        juce::String value = "<absent>";
        // A new store each call makes the read go to the file rather than to anything the caller's
        // store object holds.
        TaJucePreferencesStore(domain).readString(key, value);
        return value;
    }
};

TEST_F(TaJucePreferencesStoreTest, KeepsOneFilePerDomainInTheVendorFolder)
{
    TaJucePreferencesStore store(kDomain);
    ASSERT_TRUE(store.writeString("key", "value"));

    EXPECT_EQ(store.getFile(), getVendorFolder().getChildFile(kDomain + ".xml"));
    EXPECT_TRUE(store.getFile().existsAsFile());
    // The other domain has a file of its own, so the key written here is absent there.
    EXPECT_EQ(readString(kOtherDomain, "key"), "<absent>");
}

// Files as a user or another program would write them: header or not, a byte
// order mark, CRLF line ends, whitespace, foreign entries and attributes.
TEST_F(TaJucePreferencesStoreTest, ReadsIntegersFromAHandWrittenFileAndKeepsForeignEntries)
{
    const auto file = getVendorFolder().getChildFile(kDomain + ".xml");
    writeRawFile(file, bytesOf("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                     "<preferences>\r\n"
                                     "  <entry key=\"Zero\" type=\"integer\" value=\"0\"/>\r\n"
                                     "  <entry key=\"Padded\" type=\"integer\" value=\" 42 \"/>\r\n"
                                     "  <entry key=\"Negative\" type=\"integer\" value=\"-2147483648\"/>\r\n"
                                     "  <entry key=\"TooLarge\" type=\"integer\" value=\"2147483648\"/>\r\n"
                                     "  <entry key=\"NotANumber\" type=\"integer\" value=\"12abc\"/>\r\n"
                                     "  <entry key=\"Empty\" type=\"integer\" value=\"\"/>\r\n"
                                     "  <entry key=\"Text\" type=\"string\" value=\"7\"/>\r\n"
                                     "  <entry key=\"Twice\" type=\"integer\" value=\"1\"/>\r\n"
                                     "  <entry key=\"Twice\" type=\"integer\" value=\"2\"/>\r\n"
                                     "  <entry key=\"Colour\" type=\"colour\" value=\"ff00ff\" note=\"another tool's\"/>\r\n"
                                     "</preferences>\r\n"));

    // " 42 " is trimmed to 42. 2147483648 is one past the largest int, so it is refused. "Text"
    // has type string, so it is no integer. With "Twice" the first entry wins and gives 1.
    const struct
    {
        const char* szKey;
        bool bPresent;
        int nValue;
    } cases[] = {
        { "Zero", true, 0 },           { "Padded", true, 42 },      { "Negative", true, -2147483647 - 1 },
        { "TooLarge", false, -1 },     { "NotANumber", false, -1 }, { "Empty", false, -1 },
        { "Text", false, -1 },         { "Twice", true, 1 },        { "Missing", false, -1 },
    };

    TaJucePreferencesStore store(kDomain);
    for (const auto& c : cases)
    {
        // Starting at -1 checks that a failed read leaves the value as it was.
        int nValue = -1;
        EXPECT_EQ(store.readInteger(c.szKey, nValue), c.bPresent) << c.szKey;
        EXPECT_EQ(nValue, c.nValue) << c.szKey;
    }

    // A write rewrites the file: the other tool's entry survives it, and a
    // key that was there twice is there once.
    ASSERT_TRUE(store.writeString("Twice", "now a string"));
    auto xml = juce::parseXML(file);
    ASSERT_NE(xml, nullptr);
    auto* colour = xml->getChildByAttribute("key", "Colour");
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->getStringAttribute("note"), "another tool's");
    EXPECT_EQ(readString(kDomain, "Twice"), "now a string");
    int nTwice = 0;
    // The rewrite stored "Twice" with type string, so reading it as an integer now fails.
    EXPECT_FALSE(store.readInteger("Twice", nTwice));
    // If the first and the last index of "Twice" are equal, the key occurs exactly once in the
    // rewritten file.
    EXPECT_EQ(file.loadFileAsString().indexOf("Twice"), file.loadFileAsString().lastIndexOf("Twice"));
}

TEST_F(TaJucePreferencesStoreTest, DamagedFileIsReportedOnceReadAsEmptyAndKeptAsideOnTheNextWrite)
{
    const struct
    {
        const char* szName;
        juce::MemoryBlock bytes;
    } damages[] = {
        { "truncated", bytesOf("<preferences><entry key=\"kept\" type=\"string\" val") },
        { "not UTF-8", bytesOf("\xff\xfe\x80garbage\xc3") },
        { "other root", bytesOf("<plist><dict/></plist>") },
        { "empty", juce::MemoryBlock() },
        // JUCE's own parser loops for ever on a processing instruction followed by text.
        { "processing instruction then text", bytesOf("<?pi x?>text") },
        { "processing instruction inside", bytesOf("<preferences><?pi x?>text<entry key=\"kept\"/></preferences>") },
        { "binary garbage", juce::MemoryBlock("\x00\x01<\x02\xff<preferences>\x7f\x00", 15) },
        { "document type", bytesOf("<!DOCTYPE preferences [<!ENTITY a \"aaaa\">]><preferences/>") },
    };

    for (const auto& damage : damages)
    {
        SCOPED_TRACE(damage.szName);
        // Clearing the folder removes the last case's ".corrupt" file, which would otherwise make
        // the set-aside check below ambiguous.
        getVendorFolder().deleteRecursively();

        TaJucePreferencesStore store(kDomain);
        TaJucePreferencesStore other(kOtherDomain);
        ASSERT_TRUE(store.writeString("kept", "before"));
        ASSERT_TRUE(other.writeString("kept", "untouched"));
        writeRawFile(store.getFile(), damage.bytes);

        const auto path = store.getFile().getFullPathName();
        // The count is taken here because earlier damage cases left their own lines in the shared
        // logger.
        const int nLinesBefore = m_log.countLinesContaining({ path, "damaged" });

        // Read as empty, reported once however often it is read.
        EXPECT_EQ(readString(kDomain, "kept"), "<absent>");
        EXPECT_EQ(readString(kDomain, "kept"), "<absent>");
        int nValue = 0;
        EXPECT_FALSE(store.readInteger("kept", nValue));
        // Two readString calls, each through a new store, plus one readInteger give exactly one
        // new "damaged" line, so a file is reported once across store objects and not once per
        // object.
        EXPECT_EQ(m_log.countLinesContaining({ path, "damaged" }), nLinesBefore + 1);

        // The other domain neither notices nor changes.
        EXPECT_EQ(readString(kOtherDomain, "kept"), "untouched");

        // The next write starts a fresh store and keeps the damaged bytes aside.
        ASSERT_TRUE(store.writeString("new", "after"));
        EXPECT_EQ(readString(kDomain, "new"), "after");
        EXPECT_EQ(readString(kDomain, "kept"), "<absent>");

        // A damaged file is set aside next to the store file, under its name with ".corrupt"
        // added.
        const auto aside = store.getFile().getSiblingFile(store.getFile().getFileName() + ".corrupt");
        juce::MemoryBlock asideBytes;
        ASSERT_TRUE(aside.loadFileAsData(asideBytes));
        EXPECT_EQ(asideBytes, damage.bytes);
        EXPECT_GE(m_log.countLinesContaining({ aside.getFullPathName() }), 1);
    }
}

TEST_F(TaJucePreferencesStoreTest, ASecondDamagedFileDoesNotReplaceTheFirstOneKeptAside)
{
    TaJucePreferencesStore store(kDomain);
    for (const char* szGarbage : { "first damage", "second damage" })
    {
        // The second damage is written only after the first write has set the first one aside, so
        // two damaged files compete for the aside name.
        writeRawFile(store.getFile(), bytesOf(szGarbage));
        ASSERT_TRUE(store.writeString("key", "value"));
    }

    juce::StringArray kept;
    // The pattern matches any name containing "corrupt", since the test does not fix the name of
    // the second file set aside.
    for (const auto& file : getVendorFolder().findChildFiles(juce::File::findFiles, false, "*corrupt*"))
        kept.add(file.loadFileAsString());
    // Sorting makes the comparison independent of the order the folder lists its files in.
    kept.sort(false);
    EXPECT_EQ(kept, juce::StringArray({ "first damage", "second damage" }));
}

// A reader must never see a missing or half-written store while another
// thread rewrites it, and no temporary file may be left behind.
TEST_F(TaJucePreferencesStoreTest, WritesAreAtomicAndLeaveNoTemporaryFiles)
{
    TaJucePreferencesStore store(kDomain);
    ASSERT_TRUE(store.writeString("sentinel", "present"));

    std::atomic<bool> bWriting { true };
    std::atomic<int> nMissedReads { 0 };
    std::thread reader([&] {
        TaJucePreferencesStore readerStore(kDomain);
        while (bWriting)
        {
            juce::String value;
            // A read that fails, or that gives any other value, means the reader saw the file
            // missing or half written.
            if (!readerStore.readString("sentinel", value) || value != "present")
                ++nMissedReads;
        }
    });

    for (int i = 0; i < 150; ++i)
        ASSERT_TRUE(store.writeString("bulk", juce::String::repeatedString("x", 20000 + i)));

    bWriting = false;
    reader.join();

    EXPECT_EQ(nMissedReads.load(), 0);
    // A clean run logs nothing at all, so any line here is printed with the failure.
    EXPECT_EQ(m_log.getLines().size(), 0) << m_log.getLines().joinIntoString("\n");

    // Hidden files included: that is where a temporary file would hide.
    const auto all = getVendorFolder().findChildFiles(juce::File::findFilesAndDirectories, false, "*");
    // Only the store file may remain.
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.getFirst(), store.getFile());
}

TEST_F(TaJucePreferencesStoreTest, ConcurrentWritersInOneProcessKeepEveryUpdate)
{
    // 8 threads times 25 keys gives 200 updates, all of which must survive.
    constexpr int nThreads = 8, nKeysPerThread = 25;
    std::vector<std::thread> writers;
    for (int t = 0; t < nThreads; ++t)
        writers.emplace_back([t] {
            // Each thread has its own store object, so the writers can only stay in step through
            // the file itself.
            TaJucePreferencesStore store(kDomain);
            for (int k = 0; k < nKeysPerThread; ++k)
                store.writeString("thread" + juce::String(t) + "_" + juce::String(k), juce::String(t * 1000 + k));
        });
    for (auto& writer : writers)
        writer.join();

    for (int t = 0; t < nThreads; ++t)
        for (int k = 0; k < nKeysPerThread; ++k)
            ASSERT_EQ(readString(kDomain, "thread" + juce::String(t) + "_" + juce::String(k)), juce::String(t * 1000 + k));
}

// Run only as a child of the next test: writes keys named after its task.
TEST(TaJucePreferencesStoreChild, WritesKeys)
{
    const auto task = TestChildProcess::getTask();
    // When started normally there is no task, so the test skips. Only a child started by the next
    // test gets one.
    if (task.isEmpty())
        GTEST_SKIP() << "runs only as a child process";

    TaJucePreferencesStore store(kDomain);
    for (int k = 0; k < 40; ++k)
        ASSERT_TRUE(store.writeString(task + "_" + juce::String(k), "v"));
}

// Hosts that run plug-ins in separate processes share one store file.
TEST_F(TaJucePreferencesStoreTest, WritersInSeparateProcessesKeepEveryUpdate)
{
    TestChildProcess children[2];
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE(children[c].start("TaJucePreferencesStoreChild.WritesKeys", "child" + juce::String(c)));

    TaJucePreferencesStore store(kDomain);
    for (int k = 0; k < 40; ++k)
        ASSERT_TRUE(store.writeString("parent_" + juce::String(k), "v"));

    for (auto& child : children)
        ASSERT_TRUE(child.waitAndCheckPassed()) << child.getOutput();

    // 3 prefixes times 40 keys gives 120 keys that must all be present.
    for (const juce::String prefix : { "parent", "child0", "child1" })
        for (int k = 0; k < 40; ++k)
            ASSERT_EQ(readString(kDomain, prefix + "_" + juce::String(k)), "v") << prefix << k;
}

TEST_F(TaJucePreferencesStoreTest, ADomainThatIsNoPlainFileNameWritesNothing)
{
    // "../evil" joined to the vendor folder would land on this file, so its absence shows the path
    // did not escape.
    const juce::File outside = m_home.getFolder().getChildFile(".config/evil.xml");
    // The cases are a path that leaves the folder, an empty name, the parent folder, and a hidden
    // file name.
    for (const char* szDomain : { "../evil", "", "..", ".hidden" })
    {
        SCOPED_TRACE(szDomain);
        TaJucePreferencesStore store(szDomain);
        EXPECT_FALSE(store.writeString("key", "value"));
        EXPECT_EQ(readString(szDomain, "key"), "<absent>");
    }
    EXPECT_FALSE(outside.exists());
}
} // namespace

/*
 * Tests the static key-value store that keeps plug-in settings. It holds strings, floats, raw
 * bytes and integers, written under one per-product domain to an XML file below the user's home.
 * The fixture gives each test its own temporary home, so the expected store path can be built from
 * it. Values are read back by later calls, by another thread, and by a child process on the same
 * home. Some tests write the file by hand to check integers set from outside and damaged content.
 */
#include "framework/processor/TaJucePersistentStorage.h"

#include "support/CapturingLogger.h"
#include "support/TemporaryHome.h"
#include "support/TestChildProcess.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
using Storage = TaJucePersistentStorage;

class TaJucePersistentStorageTest : public ::testing::Test
{
protected:
    // Gives each test a temporary home folder, below which the store file is written.
    TemporaryHome m_home;

    // The store file is named after the domain with .xml, in a vendor folder under .config of the
    // temporary home.
    juce::File getStoreFile() const
    {
        return m_home.getFolder().getChildFile(".config/TAVIK Audio/com.tavikaudio.Corvane_1.xml");
    }
};

// Builds exactly nCharacters code points, cycling through three choices so that two of every three
// are above 0x7F.
juce::String longText(int nCharacters)
{
    juce::String text;
    for (int i = 0; i < nCharacters; ++i)
        text << juce::String::charToString((juce::juce_wchar) (i % 3 == 0 ? 0x00e9 : i % 3 == 1 ? 0x1f39b : 'a' + i % 26));
    return text;
}

// Texts that a fixed-size buffer, an ASCII-only conversion or careless
// escaping would damage.
const juce::StringArray& trickyStrings()
{
    // Built once per process from fixed input, so the parent test and the child process compare
    // against the same texts.
    static const juce::StringArray texts {
        "plain ASCII",
        juce::CharPointer_UTF8("Gr\xc3\xbc\xc3\x9f" "e \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\x9b"),
        "  leading and trailing blanks  ",
        "line one\nline two\r\nline three\ttab",
        "markup <a href=\"x\">&amp;</a> 'quoted'",
        "control \x01 character",
        longText(30000), // over 20480 bytes in UTF-8, and mostly not ASCII
    };
    return texts;
}

// Values with many digits and extreme magnitudes; they are compared bit for bit below.
const float kFloats[] = { 0.0f, 1.0f, -0.5f, 0.123456789f, 1.0e-8f, -1.0e8f };

TEST_F(TaJucePersistentStorageTest, StringsOfAnyLengthAndTextReadBackWhole)
{
    // Keys text0, text1, ... come from the index, and every string is stored before any is read,
    // so later writes must not disturb earlier keys.
    for (int i = 0; i < trickyStrings().size(); ++i)
        ASSERT_TRUE(Storage::StorePluginString("text" + juce::String(i), trickyStrings()[i]));

    for (int i = 0; i < trickyStrings().size(); ++i)
        EXPECT_EQ(Storage::QueryStoredPluginString("text" + juce::String(i)), trickyStrings()[i]) << "case " << i;

    ASSERT_TRUE(Storage::StorePluginString("empty", ""));
    EXPECT_EQ(Storage::QueryStoredPluginString("empty"), "");
    // A key never stored reads as an empty string, the same as a stored empty one.
    EXPECT_EQ(Storage::QueryStoredPluginString("never stored"), "");

    // Non-ASCII keys work as well.
    const juce::String key = juce::CharPointer_UTF8("Schl\xc3\xbcssel");
    ASSERT_TRUE(Storage::StorePluginString(key, "value"));
    EXPECT_EQ(Storage::QueryStoredPluginString(key), "value");
}

TEST_F(TaJucePersistentStorageTest, FloatsAreStoredAsFourLittleEndianBytes)
{
    for (float f : kFloats)
    {
        ASSERT_TRUE(Storage::StorePluginFloat("float", f));
        // Seeded with 42, so a query that reports success without writing anything would show up.
        float readBack = 42.0f;
        ASSERT_TRUE(Storage::QueryStoredPluginFloat("float", readBack));
        // memcmp compares the bits, so a change in the last bit of the float fails too.
        EXPECT_EQ(std::memcmp(&readBack, &f, sizeof(float)), 0) << f;
    }

    // The bytes are what another build of the framework writes: 1.0f is 00 00 80 3F.
    ASSERT_TRUE(Storage::StorePluginFloat("one", 1.0f));
    int nSize = 0;
    // A stored float can also be read as a binary value of size 4.
    const char* pBytes = Storage::QueryStoredPluginBinary("one", &nSize);
    ASSERT_NE(pBytes, nullptr);
    ASSERT_EQ(nSize, 4);
    EXPECT_EQ(juce::MemoryBlock(pBytes, 4), juce::MemoryBlock("\x00\x00\x80\x3f", 4));

    // Bytes stored the raw way read as a float too.
    const unsigned char half[] = { 0x00, 0x00, 0x00, 0x3f };
    // The float query accepts 4 raw bytes stored as binary; the test expects them to read as 0.5f.
    ASSERT_TRUE(Storage::StorePluginBinary("half", half, 4));
    float fHalf = 0.0f;
    ASSERT_TRUE(Storage::QueryStoredPluginFloat("half", fHalf));
    EXPECT_EQ(fHalf, 0.5f);
}

TEST_F(TaJucePersistentStorageTest, BinaryValuesOfAnySizeReadBackWithTheirSize)
{
    // Each byte is i·7+3 cut to a char, so bytes at a wrong offset would differ.
    juce::MemoryBlock large(100000);
    for (size_t i = 0; i < large.getSize(); ++i)
        large[i] = (char) (i * 7 + 3);

    // An 8-byte value, an empty one and the large one. Even the empty value must give a non-null
    // pointer with size 0.
    const juce::MemoryBlock values[] = { juce::MemoryBlock("\x01\x02\x03\x04\x05\x06\x07\x08", 8), juce::MemoryBlock(), large };

    for (const auto& value : values)
    {
        SCOPED_TRACE(value.getSize());
        ASSERT_TRUE(Storage::StorePluginBinary("bytes", value.getData(), (int) value.getSize()));

        int nSize = -1;
        const char* pBytes = Storage::QueryStoredPluginBinary("bytes", &nSize);
        ASSERT_NE(pBytes, nullptr);
        ASSERT_EQ(nSize, (int) value.getSize());
        EXPECT_EQ(juce::MemoryBlock(pBytes, (size_t) nSize), value);

        // Only exactly 4 bytes make a float.
        float f = 7.0f;
        // None of these sizes is 4, so the float query fails and leaves f at 7.0f.
        EXPECT_FALSE(Storage::QueryStoredPluginFloat("bytes", f));
        EXPECT_EQ(f, 7.0f);
    }
}

TEST_F(TaJucePersistentStorageTest, BinaryResultOfOneThreadIsNotOverwrittenByAnother)
{
    // This thread keeps the pointer from its query while another thread queries a different key.
    // The first pointer must still show AAAA after the join.
    ASSERT_TRUE(Storage::StorePluginBinary("mine", "AAAA", 4));
    ASSERT_TRUE(Storage::StorePluginBinary("theirs", "BBBBBBBB", 8));

    int nSize = 0;
    const char* pMine = Storage::QueryStoredPluginBinary("mine", &nSize);
    ASSERT_NE(pMine, nullptr);

    std::thread other([] {
        int nOtherSize = 0;
        EXPECT_NE(Storage::QueryStoredPluginBinary("theirs", &nOtherSize), nullptr);
        EXPECT_EQ(nOtherSize, 8);
    });
    other.join();

    EXPECT_EQ(juce::MemoryBlock(pMine, 4), juce::MemoryBlock("AAAA", 4));
}

TEST_F(TaJucePersistentStorageTest, MissingOrOtherKindsReadAsAbsentAndLeaveOutputsAlone)
{
    ASSERT_TRUE(Storage::StorePluginString("text", "1"));
    ASSERT_TRUE(Storage::StorePluginFloat("float", 1.0f));

    // Each query kind is tried on a missing key, a string and a float. Only the float reads as
    // binary, with size 4, and none reads as an integer.
    for (const char* szKey : { "missing", "text", "float" })
    {
        SCOPED_TRACE(szKey);
        const bool bIsText = juce::String(szKey) == "text";
        const bool bIsFloat = juce::String(szKey) == "float";

        EXPECT_EQ(Storage::QueryStoredPluginString(szKey), bIsText ? "1" : "");

        int nValue = 5;
        EXPECT_FALSE(Storage::QueryStoredPluginInt(szKey, &nValue));
        // A failed query leaves the output at its previous value of 5.
        EXPECT_EQ(nValue, 5);

        int nSize = 5;
        EXPECT_EQ(Storage::QueryStoredPluginBinary(szKey, &nSize) != nullptr, bIsFloat);
        EXPECT_EQ(nSize, bIsFloat ? 4 : 5);
    }

    // Null out-pointers are refused without a crash.
    EXPECT_FALSE(Storage::QueryStoredPluginInt("float", nullptr));
    EXPECT_EQ(Storage::QueryStoredPluginBinary("float", nullptr), nullptr);
    EXPECT_FALSE(Storage::StorePluginBinary("bad", nullptr, 4));
    // A negative size is refused even though the data pointer is valid.
    EXPECT_FALSE(Storage::StorePluginBinary("bad", "abc", -1));
}

// Nothing in the plug-in writes integers: they are set in the domain's file
// from outside, as a user or a support tool would.
TEST_F(TaJucePersistentStorageTest, IntegersSetFromOutsideReadBackAnd999MeansAbsent)
{
    // The parent folder is created first so the hand-written file can be saved.
    getStoreFile().getParentDirectory().createDirectory();
    ASSERT_TRUE(getStoreFile().replaceWithText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                               "<preferences>\n"
                                               "  <entry key=\"ShowDebugFeatures\" type=\"integer\" value=\"1\"/>\n"
                                               "  <entry key=\"F9ScalesWindow\" type=\"integer\" value=\"0\"/>\n"
                                               "  <entry key=\"Marked\" type=\"integer\" value=\"999\"/>\n"
                                               "  <entry key=\"Minus\" type=\"integer\" value=\"-7\"/>\n"
                                               "</preferences>\n"));

    // 999 is treated as absent: the query returns false and leaves the output at -1. A negative
    // value such as -7 reads back as stored.
    const struct
    {
        const char* szKey;
        bool bPresent;
        int nExpected;
    } cases[] = { { "ShowDebugFeatures", true, 1 }, { "F9ScalesWindow", true, 0 }, { "Marked", false, -1 },
                  { "Minus", true, -7 },            { "Missing", false, -1 } };

    for (const auto& c : cases)
    {
        int nValue = -1;
        EXPECT_EQ(Storage::QueryStoredPluginInt(c.szKey, &nValue), c.bPresent) << c.szKey;
        EXPECT_EQ(nValue, c.nExpected) << c.szKey;
    }

    // A write by the plug-in keeps the integers that were set from outside.
    ASSERT_TRUE(Storage::StorePluginFloat("ExportSupport", 1.0f));
    int nValue = 0;
    EXPECT_TRUE(Storage::QueryStoredPluginInt("ShowDebugFeatures", &nValue));
    EXPECT_EQ(nValue, 1);
}

TEST_F(TaJucePersistentStorageTest, DeletedValuesReadAsMissing)
{
    ASSERT_TRUE(Storage::StorePluginString("TJDEFAULT_PRESET_FILE", "Default"));
    ASSERT_TRUE(Storage::StorePluginFloat("TJDEFAULT Delay", 0.25f));
    ASSERT_TRUE(Storage::StorePluginFloat("kept", 0.5f));

    EXPECT_TRUE(Storage::DeleteStoredPluginValue("TJDEFAULT_PRESET_FILE"));
    EXPECT_TRUE(Storage::DeleteStoredPluginValue("TJDEFAULT Delay"));
    // Deleting a key that was never stored still returns true.
    EXPECT_TRUE(Storage::DeleteStoredPluginValue("never stored"));

    // A deleted string reads as empty and a deleted binary value as null, while the kept float is
    // untouched.
    EXPECT_EQ(Storage::QueryStoredPluginString("TJDEFAULT_PRESET_FILE"), "");
    int nSize = 0;
    EXPECT_EQ(Storage::QueryStoredPluginBinary("TJDEFAULT Delay", &nSize), nullptr);
    float f = 0.0f;
    EXPECT_TRUE(Storage::QueryStoredPluginFloat("kept", f));
    EXPECT_EQ(f, 0.5f);
}

TEST_F(TaJucePersistentStorageTest, ADamagedStoreGivesALogLineAndDefaults)
{
    CapturingLogger log;
    getStoreFile().getParentDirectory().createDirectory();
    // The root element is never closed, so the file cannot be parsed.
    ASSERT_TRUE(getStoreFile().replaceWithText("<preferences><entry key=\"ExportSupport\" type=\"binary\" value=\"AACAPw==\""));

    float f = 0.0f;
    // Every query falls back to its default.
    EXPECT_FALSE(Storage::QueryStoredPluginFloat("ExportSupport", f));
    int nValue = 0;
    EXPECT_FALSE(Storage::QueryStoredPluginInt("ShowDebugFeatures", &nValue));
    EXPECT_EQ(Storage::QueryStoredPluginString("TJDEFAULT_PRESET_FILE"), "");
    // Three queries give exactly one log line naming the file and the word damaged, so the damage
    // is reported once, not once per query.
    EXPECT_EQ(log.countLinesContaining({ getStoreFile().getFullPathName(), "damaged" }), 1);
}

// Run only as a child of the next test, on the same HOME: a fresh process
// must find what the parent stored.
TEST(TaJucePersistentStorageChild, ReadsWhatTheParentStored)
{
    // Without the task set by the parent this test skips, so an ordinary run does nothing here.
    if (TestChildProcess::getTask() != "read-back")
        GTEST_SKIP() << "runs only as a child process";

    for (int i = 0; i < trickyStrings().size(); ++i)
        EXPECT_EQ(Storage::QueryStoredPluginString("text" + juce::String(i)), trickyStrings()[i]) << "case " << i;

    float f = 0.0f;
    EXPECT_TRUE(Storage::QueryStoredPluginFloat("float", f));
    // Exact equality holds because the float is stored as its four bytes.
    EXPECT_EQ(f, 0.123456789f);
    EXPECT_EQ(Storage::QueryStoredPluginString("deleted"), "");
}

TEST_F(TaJucePersistentStorageTest, ValuesSurviveARestart)
{
    for (int i = 0; i < trickyStrings().size(); ++i)
        ASSERT_TRUE(Storage::StorePluginString("text" + juce::String(i), trickyStrings()[i]));
    ASSERT_TRUE(Storage::StorePluginFloat("float", 0.123456789f));
    ASSERT_TRUE(Storage::StorePluginString("deleted", "soon gone"));
    ASSERT_TRUE(Storage::DeleteStoredPluginValue("deleted"));

    TestChildProcess child;
    // The child runs only the named test, with task read-back, in a new process on the same home.
    // Its output is shown if it fails.
    ASSERT_TRUE(child.start("TaJucePersistentStorageChild.ReadsWhatTheParentStored", "read-back"));
    EXPECT_TRUE(child.waitAndCheckPassed()) << child.getOutput();
}

TEST_F(TaJucePersistentStorageTest, DomainAndPathsFollowTheRegistryPath)
{
    // The domain is a fixed prefix joined to the registry path, and the store file is named after
    // that domain.
    EXPECT_EQ(Storage::getRegistryPath(), "Corvane_1");
    EXPECT_EQ(Storage::getDomain(), "com.tavikaudio.Corvane_1");

    ASSERT_TRUE(Storage::StorePluginString("where", "here"));
    EXPECT_TRUE(getStoreFile().existsAsFile());

    // Installed files are looked up under a fixed /opt folder plus the registry path, while the
    // manual path uses the product name.
    EXPECT_EQ(Storage::getInstalledFilePath("Presets"), "/opt/TAVIK Audio/Corvane_1/Presets");
    EXPECT_EQ(Storage::getManualPath(), "/opt/Documentation/TAVIK Audio/Corvane/Corvane Manual.pdf");
}
} // namespace

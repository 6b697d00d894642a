/*
 * Tests the shared application log: the first addUser opens the file, writes a welcome line and
 * installs the logger as JUCE's current one, later users share it, and the last removeUser closes
 * it. It also checks where the file lives, the welcome line's format, the plugin format names and
 * how an oversized old log is cut when it is opened.
 */
#include "framework/processor/TaJuceAppLog.h"

#include "framework/platform/TaJucePlatform.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
// Each search starts one past the previous match, so overlapping matches all count, and no match
// gives 0 because indexOf returns -1.
int countOccurrences(const juce::String& text, const juce::String& part)
{
    int count = 0;
    for (int i = text.indexOf(part); i >= 0; i = text.indexOf(i + 1, part))
        ++count;
    return count;
}

class TaJuceAppLogTest : public testing::Test
{
protected:
    // The user count is process-wide, so a test stopped by a failed assertion would otherwise
    // leave its users registered for the next test.
    void TearDown() override
    {
        // Never leave a logger behind for the next test.
        while (TaJuceAppLog::getNumUsers() > 0)
            TaJuceAppLog::removeUser();
    }

    // The log path resolves under this folder, as the first test checks.
    TemporaryHome home;
};
}

TEST_F(TaJuceAppLogTest, LogLivesInTheUsersLogFolder)
{
    EXPECT_EQ(TaJuceAppLog::getLogFile().getFullPathName(),
              home.getFolder().getChildFile(".config/TAVIK Audio/TaLog.log").getFullPathName());
    EXPECT_TRUE(TaJuceAppLog::getLogFile().isAChildOf(TaJucePlatform::getUserLogFolder()));
}

TEST_F(TaJuceAppLogTest, TwoUsersShareOneLogWithOneWelcomeLine)
{
    ASSERT_EQ(TaJuceAppLog::getNumUsers(), 0);

    TaJuceAppLog::addUser("Corvane", "1.1.0.6", juce::AudioProcessor::wrapperType_VST3);
    auto* first = juce::Logger::getCurrentLogger();
    ASSERT_NE(first, nullptr);

    TaJuceAppLog::addUser("Corvane", "1.1.0.6", juce::AudioProcessor::wrapperType_VST3);
    EXPECT_EQ(TaJuceAppLog::getNumUsers(), 2);
    // The second user gets the same logger object, not a new one.
    EXPECT_EQ(juce::Logger::getCurrentLogger(), first);

    juce::Logger::writeToLog("line from the framework");
    TaJuceAppLog::removeUser();
    EXPECT_EQ(juce::Logger::getCurrentLogger(), first);  // the other user keeps it open
    TaJuceAppLog::removeUser();
    EXPECT_EQ(juce::Logger::getCurrentLogger(), nullptr);
    EXPECT_EQ(TaJuceAppLog::getNumUsers(), 0);

    const auto text = TaJuceAppLog::getLogFile().loadFileAsString();
    // Two users, yet one welcome line: only the first user writes it.
    EXPECT_EQ(countOccurrences(text, "Corvane v1.1.0.6 VST3 "), 1) << text;
    EXPECT_EQ(countOccurrences(text, "line from the framework"), 1) << text;

    // The next first user opens a new session in the same file.
    TaJuceAppLog::addUser("Corvane", "1.1.0.6", juce::AudioProcessor::wrapperType_VST3);
    TaJuceAppLog::removeUser();
    // Reopening appends a second welcome line to the same file instead of replacing it.
    EXPECT_EQ(countOccurrences(TaJuceAppLog::getLogFile().loadFileAsString(), "Corvane v1.1.0.6 VST3 "), 2);
}

TEST_F(TaJuceAppLogTest, WelcomeLineNamesProductMachineAndBuild)
{
    const auto line = TaJuceAppLog::buildWelcomeMessage("Corvane", "1.1.0.6", "VST3", "Ardour", "studio");
    const auto expectedStart = "Corvane v1.1.0.6 VST3 " + TaJucePlatform::getOperatingSystemWord() + " RELEASE "
                             + TaJucePlatform::getArchitectureWord() + " 64bit, host = 'Ardour', user = 'studio', built ";
   #if ! JUCE_DEBUG
    // Checked in release builds only, since the expected text names the RELEASE build type.
    EXPECT_TRUE(line.startsWith(expectedStart)) << line;
   #endif
    EXPECT_TRUE(line.contains(" @ ")) << line;
    EXPECT_FALSE(line.contains("Mac")) << line;
}

TEST_F(TaJuceAppLogTest, FormatNames)
{
    using AP = juce::AudioProcessor;
    EXPECT_EQ(TaJuceAppLog::getPluginFormatName(AP::wrapperType_VST), "VST");
    EXPECT_EQ(TaJuceAppLog::getPluginFormatName(AP::wrapperType_VST3), "VST3");
    EXPECT_EQ(TaJuceAppLog::getPluginFormatName(AP::wrapperType_AudioUnit), "AU");
    EXPECT_EQ(TaJuceAppLog::getPluginFormatName(AP::wrapperType_AAX), "AAX");
    // Every other wrapper type, including AU v3 and standalone, gets the same fallback name.
    for (auto other : { AP::wrapperType_Undefined, AP::wrapperType_AudioUnitv3, AP::wrapperType_Standalone,
                        AP::wrapperType_Unity, AP::wrapperType_LV2 })
        EXPECT_EQ(TaJuceAppLog::getPluginFormatName(other), "UNDEFINED_PLUGIN_TYPE") << (int) other;
}

TEST_F(TaJuceAppLogTest, LongLogIsTrimmedToItsLast128KBWhenOpened)
{
    const auto file = TaJuceAppLog::getLogFile();
    ASSERT_TRUE(file.getParentDirectory().createDirectory());

    juce::MemoryOutputStream old;
    for (int i = 0; i < 10000; ++i)
        old << "old line " << juce::String(i).paddedLeft('0', 5) << " ................" << "\n";   // 32 bytes each
    ASSERT_TRUE(file.replaceWithData(old.getData(), old.getDataSize()));
    ASSERT_GT(file.getSize(), 2 * TaJuceAppLog::maxInitialFileSizeBytes);

    TaJuceAppLog::addUser("Corvane", "1.1.0.6", juce::AudioProcessor::wrapperType_VST3);
    TaJuceAppLog::removeUser();

    const auto text = file.loadFileAsString();
    const int welcome = text.indexOf("Corvane v1.1.0.6");
    // Greater than 0, so kept old text comes before the welcome line.
    ASSERT_GT(welcome, 0);
    // What is kept of the old log is at most 128 KB, ends with its last line
    // and starts at a line boundary.
    const auto kept = text.substring(0, text.indexOf("\n*****"));
    // The old part is everything before the first separator line; the lower bound of the limit
    // minus 64 leaves room for the cut landing on a line boundary.
    EXPECT_LE(kept.getNumBytesAsUTF8(), (size_t) TaJuceAppLog::maxInitialFileSizeBytes);
    EXPECT_GT(kept.getNumBytesAsUTF8(), (size_t) TaJuceAppLog::maxInitialFileSizeBytes - 64);
    EXPECT_TRUE(kept.contains("old line 09999")) << kept.getLastCharacters(100);
    EXPECT_FALSE(kept.contains("old line 00000"));
    EXPECT_TRUE(kept.trimStart().startsWith("old line ")) << kept.substring(0, 40);
}

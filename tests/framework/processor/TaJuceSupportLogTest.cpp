/*
 * Tests the support log. isRequested turns on only for a 4-byte value that reads as a positive
 * float. open writes the log file under the Documents folder of the home that TemporaryHome
 * provides and trims an oversized old log to its newest lines.
 */
#include "framework/processor/TaJuceSupportLog.h"

#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

TEST(TaJuceSupportLog, OnlyAFourBytePositiveValueAsksForTheLog)
{
    struct Case
    {
        float value;
        int size;
        bool requested;
    };
    // Any positive value counts, even 1e-30; zero of either sign, negatives, NaN and every size
    // but 4 do not.
    const Case cases[] = {
        { 1.0f, 4, true },
        { 1.0e-30f, 4, true },
        { 0.0f, 4, false },
        { -0.0f, 4, false },
        { -1.0f, 4, false },
        { std::numeric_limits<float>::quiet_NaN(), 4, false },
        { 1.0f, 3, false },
        { 1.0f, 5, false },
        { 1.0f, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.value << ", " << c.size << " bytes");
        // One byte in, so the value is not aligned as a float would be.
        char bytes[9] = {};
        std::memcpy(bytes + 1, &c.value, sizeof(float));
        EXPECT_EQ(TaJuceSupportLog::isRequested(bytes + 1, c.size), c.requested);
    }

    EXPECT_FALSE(TaJuceSupportLog::isRequested(nullptr, 4));
}

TEST(TaJuceSupportLog, OpensInTheDocumentsFolderAndIsTrimmed)
{
    TemporaryHome home;
    const auto file = TaJuceSupportLog::getLogFile("Corvane");
    EXPECT_EQ(file.getFullPathName(),
              home.getFolder().getChildFile("Documents/TAVIK Audio/Corvane/TaSupportLog.log").getFullPathName());

    // Prefills the log with 12000 numbered lines, far more than the trimmed size, so the checks
    // can see which end survives.
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    juce::MemoryOutputStream old;
    for (int i = 0; i < 12000; ++i)
        old << "support line <" << i << ">\n";
    ASSERT_TRUE(file.replaceWithData(old.getData(), old.getDataSize()));

    {
        auto logger = TaJuceSupportLog::open("Corvane");
        ASSERT_NE(logger, nullptr);
        // open returns its logger without making it the current logger.
        EXPECT_NE(juce::Logger::getCurrentLogger(), logger.get());
    }

    const auto text = file.loadFileAsString();
    EXPECT_TRUE(text.contains("TaSupportLog"));
    EXPECT_TRUE(text.contains("support line <11999>"));
    EXPECT_FALSE(text.contains("support line <0>"));
    // After trimming, the oldest line is gone, the newest is kept, a TaSupportLog line has been
    // added, and the file stays under 128 KiB plus a small margin.
    EXPECT_LT(file.getSize(), 131072 + 200);
}

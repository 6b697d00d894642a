/*
 * Tests a checksum worker: a file given to the constructor, or a stream queued later, is read on a
 * background thread, isQueueEmpty tells when the queue has drained, and the result sits in the
 * public md5 member. Results are checked against the system md5sum tool, a known value, unreadable
 * targets, partial and caller-owned streams, back-to-back queueing and destruction with work
 * pending.
 */
#include "framework/processor/TaJuceAsyncMD5.h"

#include <gtest/gtest.h>

namespace
{
bool waitUntilDone(const TaJuceAsyncMD5& checksum)
{
    // Polls without sleeping at first, so the next item can be queued while the
    // worker is still deciding to end.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    // Gives up after five seconds and returns false, so a stuck worker fails the test instead of
    // hanging it; callers read md5 as soon as this returns true.
    while (! checksum.isQueueEmpty())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::yield();
    }
    return true;
}

juce::String md5sumOf(const juce::File& file)
{
    juce::ChildProcess process;
    if (! process.start(juce::StringArray { "md5sum", file.getFullPathName() }))
        return {};
    // md5sum prints the digest and then the file name, so the text before the first space is the
    // digest; a process that fails to start yields an empty string, which the caller's length
    // check catches.
    return process.readAllProcessOutput().upToFirstOccurrenceOf(" ", false, false).trim();
}

class TaJuceAsyncMD5Test : public testing::Test
{
protected:
    void TearDown() override { folder.deleteRecursively(); }

    juce::File writeFile(const juce::String& name, const juce::MemoryBlock& data)
    {
        auto file = folder.getChildFile(name);
        file.replaceWithData(data.getData(), data.getSize());
        return file;
    }

    static juce::MemoryBlock pattern(size_t size)
    {
        juce::MemoryBlock data(size);
        juce::Random random(42);
        // Fixed seed, so the file's bytes are the same on every run.
        for (size_t i = 0; i < size; ++i)
            data[i] = (char) random.nextInt(256);
        return data;
    }

    // Unique per process: tests of this suite run side by side.
    juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                            .getChildFile("corvane-md5-" + juce::Uuid().toString());
};

const juce::String allZero = "00000000000000000000000000000000";
}

TEST_F(TaJuceAsyncMD5Test, ChecksumOfAFileMatchesMd5sum)
{
    ASSERT_TRUE(folder.createDirectory());
    const auto file = writeFile("plugin.so", pattern(3 * 1024 * 1024 + 17));
    const auto expected = md5sumOf(file);
    ASSERT_EQ(expected.length(), 32);

    TaJuceAsyncMD5 checksum(file);
    ASSERT_TRUE(waitUntilDone(checksum));
    EXPECT_EQ(checksum.md5.toHexString(), expected);
}

TEST_F(TaJuceAsyncMD5Test, KnownDigest)
{
    ASSERT_TRUE(folder.createDirectory());
    const auto file = writeFile("abc.txt", juce::MemoryBlock("abc", 3));

    TaJuceAsyncMD5 checksum(file);
    ASSERT_TRUE(waitUntilDone(checksum));
    EXPECT_EQ(checksum.md5.toHexString(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST_F(TaJuceAsyncMD5Test, UnreadableFileGivesAllZeroAtOnce)
{
    ASSERT_TRUE(folder.createDirectory());
    // Both a missing file and a folder leave nothing queued, so the result is set before the
    // constructor returns.
    for (const auto& target : { folder.getChildFile("missing.so"), folder })
    {
        SCOPED_TRACE(target.getFullPathName());
        TaJuceAsyncMD5 checksum(target);
        EXPECT_TRUE(checksum.isQueueEmpty());
        EXPECT_EQ(checksum.md5.toHexString(), allZero);
    }
}

TEST_F(TaJuceAsyncMD5Test, StreamsQueuedOneAfterAnotherAreAllProcessed)
{
    // Items queued right after the previous one finished (the worker may be on
    // its way out) must still be processed, every time.
    TaJuceAsyncMD5 checksum;
    for (int i = 0; i < 1000; ++i)
    {
        const juce::String text = "item " + juce::String(i);
        // The true flag hands the stream to the item, which deletes it; a length of -1 hashes the
        // whole stream.
        checksum.queueInputStream(new juce::MemoryInputStream(text.toRawUTF8(), text.getNumBytesAsUTF8(), true), -1, true);
        ASSERT_TRUE(waitUntilDone(checksum)) << "item " << i << " was never processed";
        ASSERT_EQ(checksum.md5, juce::MD5(text.toUTF8())) << i;
    }
}

TEST_F(TaJuceAsyncMD5Test, PartOfAStreamAndStreamsTheCallerKeeps)
{
    juce::MemoryInputStream stream("abcdef", 6, false);
    {
        TaJuceAsyncMD5 checksum;
        // A length of 3 hashes only "abc", so the digest equals the one for the three-byte file
        // above.
        checksum.queueInputStream(&stream, 3, false);
        ASSERT_TRUE(waitUntilDone(checksum));
        EXPECT_EQ(checksum.md5.toHexString(), "900150983cd24fb0d6963f7d28e17f72");

        checksum.queueInputStream(nullptr, -1, true);
        // A null stream queues nothing.
        EXPECT_TRUE(checksum.isQueueEmpty());
    }
    EXPECT_EQ(stream.getPosition(), 3);   // not deleted with the item
}

TEST_F(TaJuceAsyncMD5Test, DestroyingWithWorkQueuedIsSafe)
{
    auto checksum = std::make_unique<TaJuceAsyncMD5>();
    auto data = pattern(1024 * 1024);
    for (int i = 0; i < 20; ++i)
        checksum->queueInputStream(new juce::MemoryInputStream(data, true), -1, true);
    // Destroys the worker with 20 MiB still queued; the test passes if this returns without
    // crashing or hanging.
    checksum.reset();
    SUCCEED();
}

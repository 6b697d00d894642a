/*
 * Tests a growable ring of multichannel audio: writes append and enlarge the storage rather than
 * overwrite held samples, reads consume from the read position, peeks copy without consuming, and
 * both positions can also be moved directly. Blocks are filled so that each value encodes its
 * index and channel, so a sample taken from the wrong place or channel shows up as a wrong number.
 */
#include "framework/processor/CircularAudioBuffer.h"

#include <gtest/gtest.h>

namespace
{
// A ring whose counters the tests can see.
struct InspectableRing : CircularAudioBuffer
{
    // Reads the base's protected positions and storage directly, so tests can check wrap-around
    // arithmetic that the held count alone does not show.
    int readPos() const { return readPosition; }
    int writePos() const { return writePosition; }
    bool storageFlaggedClear() const { return storage.hasBeenCleared(); }
};

// Sample i of channel c holds start + i + 1000 * c; for example makeBlock(2, 3, 10) gives 10, 11,
// 12 on channel 0 and 1010, 1011, 1012 on channel 1.
juce::AudioBuffer<float> makeBlock(int numChannels, int numSamples, float start)
{
    juce::AudioBuffer<float> b(numChannels, numSamples);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numSamples; ++i)
            b.setSample(c, i, start + (float) i + 1000.0f * (float) c);
    return b;
}

std::vector<float> channelOf(const juce::AudioBuffer<float>& b, int channel, int numSamples)
{
    return std::vector<float>(b.getReadPointer(channel), b.getReadPointer(channel) + numSamples);
}

std::vector<float> expectedRun(float start, int numSamples, int channel = 0)
{
    std::vector<float> v;
    for (int i = 0; i < numSamples; ++i)
        v.push_back(start + (float) i + 1000.0f * (float) channel);
    return v;
}
}

TEST(CircularAudioBuffer, StartsAsTwoChannelsOfOneSampleHoldingNothing)
{
    CircularAudioBuffer ring;
    EXPECT_EQ(ring.getNumChannels(), 2);
    EXPECT_EQ(ring.getSpaceAvailable(), 1);
    EXPECT_EQ(ring.getSamplesAvailable(), 0);
}

TEST(CircularAudioBuffer, WritesGrowTheRingAndNeverOverwriteHeldSamples)
{
    CircularAudioBuffer ring;
    // Uneven reads and writes so that the held samples wrap before each growth.
    float next = 0.0f, expectedNext = 0.0f;
    for (int round = 0; round < 20; ++round)
    {
        // Writes grow by 3 per round and reads by 2, so the held count rises by 2 + round each
        // round (2, 5, 9, ...) and the ring must keep enlarging.
        const int writeCount = 7 + round * 3;
        EXPECT_TRUE(ring.writeData(makeBlock(2, writeCount, next), true));
        next += (float) writeCount;
        EXPECT_GE(ring.getSpaceAvailable(), ring.getSamplesAvailable());

        const int readCount = 5 + round * 2;
        juce::AudioBuffer<float> out(2, readCount);
        // Each read gets its full count, since every round holds at least readCount samples after
        // its write.
        ASSERT_EQ(ring.readData(out, readCount), readCount);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(channelOf(out, c, readCount), expectedRun(expectedNext, readCount, c)) << "round " << round;
        // expectedNext advances only by what was read, so each read must continue exactly where
        // the previous one stopped, across every growth.
        expectedNext += (float) readCount;
    }
}

TEST(CircularAudioBuffer, ReadPointerMovesBackAndWrapsBelowZero)
{
    InspectableRing ring;
    ring.reserveSpace(100);
    ring.writeData(makeBlock(2, 5, 0.0f), true);   // read 0, write 5, 5 held

    // Moving back from position 0 wraps to 100 - 10 = 90 and counts the 10 samples passed over as
    // held again: 5 + 10 = 15.
    ring.advanceReadPointer(-10);
    EXPECT_EQ(ring.getSamplesAvailable(), 15);
    EXPECT_EQ(ring.readPos(), 90);

    // 90 + 1000 wraps modulo the capacity of 100 back to 90, while the held count stops at 0
    // instead of going negative.
    ring.advanceReadPointer(1000);   // more than held: nothing held, position wraps
    EXPECT_EQ(ring.getSamplesAvailable(), 0);
    EXPECT_EQ(ring.readPos(), 90);
}

TEST(CircularAudioBuffer, NegativeWriteAdvanceChangesNothing)
{
    InspectableRing ring;
    ring.writeData(makeBlock(2, 4, 0.0f), true);
    const int write = ring.writePos(), held = ring.getSamplesAvailable();
    // Unlike the read pointer, the write pointer ignores a negative advance.
    ring.advanceWritePointer(-3);
    EXPECT_EQ(ring.writePos(), write);
    EXPECT_EQ(ring.getSamplesAvailable(), held);
}

TEST(CircularAudioBuffer, PeekCopiesWithoutConsumingAndEnlargesTheDestination)
{
    CircularAudioBuffer ring;
    ring.writeData(makeBlock(2, 50, 10.0f), true);

    juce::AudioBuffer<float> shortDest(2, 8);
    // A destination shorter than the request is resized to it, here from 8 to 30 samples.
    EXPECT_EQ(ring.peekData(shortDest, 30), 30);
    EXPECT_EQ(shortDest.getNumSamples(), 30);
    EXPECT_EQ(channelOf(shortDest, 1, 30), expectedRun(10.0f, 30, 1));
    EXPECT_EQ(ring.getSamplesAvailable(), 50);

    juce::AudioBuffer<float> big(2, 80);
    EXPECT_EQ(ring.peekData(big, 80), 50);   // only what is held
    EXPECT_EQ(big.getNumSamples(), 80);
}

TEST(CircularAudioBuffer, MismatchedChannelCountsCopyTheCommonChannels)
{
    CircularAudioBuffer ring;
    // A three-channel block into the two-channel ring returns false yet still stores all 10
    // samples on the common channels, and the ring keeps its two channels.
    EXPECT_FALSE(ring.writeData(makeBlock(3, 10, 0.0f), true));
    EXPECT_EQ(ring.getNumChannels(), 2);
    EXPECT_EQ(ring.getSamplesAvailable(), 10);

    juce::AudioBuffer<float> out(2, 10);
    ring.readData(out, 10);
    EXPECT_EQ(channelOf(out, 1, 10), expectedRun(0.0f, 10, 1));

    // A mono block fills channel 0 only; channel 1 keeps what was there (silence).
    EXPECT_FALSE(ring.writeData(makeBlock(1, 4, 5.0f), true));
    ring.readData(out, 4);
    EXPECT_EQ(channelOf(out, 0, 4), expectedRun(5.0f, 4, 0));
    EXPECT_EQ(channelOf(out, 1, 4), std::vector<float>(4, 0.0f));
}

TEST(CircularAudioBuffer, SpaceAvailableIsTheCapacity)
{
    CircularAudioBuffer ring;
    ring.reserveSpace(1000);
    ring.writeData(makeBlock(2, 300, 0.0f), true);
    EXPECT_EQ(ring.getSpaceAvailable(), 1000);
    EXPECT_EQ(ring.getSamplesAvailable(), 300);
}

TEST(CircularAudioBuffer, SumAddsToHeldSamplesAndCopiesIntoAClearRing)
{
    InspectableRing ring;
    ring.reserveSpace(64);
    ASSERT_TRUE(ring.storageFlaggedClear());

    ring.sumData(makeBlock(2, 16, 1.0f), false);   // clear ring: copied
    EXPECT_FALSE(ring.storageFlaggedClear());
    // The first sum cleared the flag, so this one adds: channel 1 sample 0 reads 2 * 1001 = 2002.
    ring.sumData(makeBlock(2, 16, 1.0f), true);    // now added

    juce::AudioBuffer<float> out(2, 16);
    ring.readData(out, 16);
    std::vector<float> doubled;
    for (float v : expectedRun(1.0f, 16, 1))
        doubled.push_back(2.0f * v);
    EXPECT_EQ(channelOf(out, 1, 16), doubled);
}

TEST(CircularAudioBuffer, RemovingZeroesTheRemovedSamples)
{
    CircularAudioBuffer ring;
    ring.reserveSpace(32);
    ring.writeData(makeBlock(2, 20, 1.0f), true);
    // Removes the eight oldest samples, values 1 to 8 on channel 0, and returns how many it
    // removed.
    EXPECT_EQ(ring.removeData(8), 8);
    EXPECT_EQ(ring.removeData(-4), 0);   // a negative count removes nothing
    EXPECT_EQ(ring.getSamplesAvailable(), 12);

    ring.advanceReadPointer(-8);   // the removed samples count as held again, as silence
    juce::AudioBuffer<float> out(2, 20);
    ASSERT_EQ(ring.readData(out, 20), 20);
    std::vector<float> expected(8, 0.0f);
    for (float v : expectedRun(9.0f, 12, 0))
        expected.push_back(v);
    EXPECT_EQ(channelOf(out, 0, 20), expected);
}

TEST(CircularAudioBuffer, ChannelCountChangesKeepContent)
{
    CircularAudioBuffer ring;
    ring.writeData(makeBlock(2, 10, 0.0f), true);
    ring.setNumChannels(3);
    EXPECT_EQ(ring.getNumChannels(), 3);
    EXPECT_EQ(ring.getSamplesAvailable(), 10);

    juce::AudioBuffer<float> out(3, 10);
    ring.readData(out, 10);
    EXPECT_EQ(channelOf(out, 1, 10), expectedRun(0.0f, 10, 1));
    EXPECT_EQ(channelOf(out, 2, 10), std::vector<float>(10, 0.0f));
}

TEST(CircularAudioBuffer, ReadsFromARingFlaggedClearGiveSilence)
{
    CircularAudioBuffer ring;
    // Marks ten samples as held without writing them, leaving the storage flagged clear.
    ring.addZeroedSamples(10);
    juce::AudioBuffer<float> out = makeBlock(2, 10, 3.0f);   // stale content
    // The read overwrites the stale destination with zeros instead of leaving it untouched.
    EXPECT_EQ(ring.readData(out, 10), 10);
    EXPECT_EQ(channelOf(out, 0, 10), std::vector<float>(10, 0.0f));
}

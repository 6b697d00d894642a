// Whole saved states damaged the way disks, transfers and hand edits damage
// them, JUCE's private-data trailer included, loaded through the host: the
// plug-in neither crashes nor puts out NaN, and afterwards still saves and
// restores a good state.

#include "support/Vst3TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
const char* const kMarker = "JUCEPrivateData";
const size_t kMarkerSize = std::strlen(kMarker);

// Host indices: delays 6 and 7, polarities 8 and 9.
const std::vector<std::pair<int, float>> kGoodValues = { { 6, 0.125f }, { 7, 0.0625f }, { 9, 1.0f } };

struct Damage
{
    juce::String name;
    juce::MemoryBlock bytes;
};

juce::MemoryBlock withSizeField(const juce::MemoryBlock& good, juce::uint64 size)
{
    juce::MemoryBlock damaged(good);
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian(size);
    std::memcpy(static_cast<char*>(damaged.getData()) + damaged.getSize() - kMarkerSize - 8, &littleEndian, 8);
    return damaged;
}

std::vector<Damage> damagedVersionsOf(const juce::MemoryBlock& good)
{
    std::vector<Damage> cases;
    const auto size = good.getSize();
    const auto sizeFieldAt = size - kMarkerSize - 8;
    juce::uint64 privateSize = 0;
    std::memcpy(&privateSize, static_cast<const char*>(good.getData()) + sizeFieldAt, 8);

    // Every single bit of the trailer's size field.
    for (int bit = 0; bit < 64; ++bit)
        cases.push_back({ "size bit " + juce::String(bit) + " flipped", withSizeField(good, privateSize ^ (1ull << bit)) });

    // Sizes that are wrong as a whole.
    for (auto wrong : { (juce::uint64) 0, privateSize + 1, (juce::uint64) sizeFieldAt, (juce::uint64) size,
                        (juce::uint64) std::numeric_limits<int>::max() + 1, ~(juce::uint64) 0, ~(juce::uint64) 0 - 7 })
        cases.push_back({ "size " + juce::String((juce::int64) wrong), withSizeField(good, wrong) });

    // Truncated: inside the marker, the size field, the private data, the plug-in's own part; and nothing.
    for (auto cut : { (size_t) 1, kMarkerSize, kMarkerSize + 4, kMarkerSize + 8, kMarkerSize + 16 + (size_t) privateSize,
                      size / 2, size - kMarkerSize - 8 + 1, size - 1 })
        cases.push_back({ "cut " + juce::String((int) cut) + " bytes", juce::MemoryBlock(good.getData(), size - cut) });

    // Extended: garbage after the marker, a second trailer, a marker alone.
    {
        juce::MemoryBlock extended(good);
        extended.append("\x01\x02garbage", 9);
        cases.push_back({ "garbage after the marker", extended });
    }
    {
        juce::MemoryBlock twice(good);
        twice.append(static_cast<const char*>(good.getData()) + size - kMarkerSize - 16 - privateSize,
                     kMarkerSize + 16 + (size_t) privateSize);
        cases.push_back({ "the trailer twice", twice });
    }
    cases.push_back({ "the marker alone", juce::MemoryBlock(kMarker, kMarkerSize) });
    {
        juce::MemoryBlock zeroAndMarker(8, true);
        zeroAndMarker.append(kMarker, kMarkerSize);
        cases.push_back({ "a size field and the marker", zeroAndMarker });
    }

    // Bits flipped across the private data and the marker.
    for (size_t at = sizeFieldAt - (size_t) privateSize; at < size; at += 3)
    {
        juce::MemoryBlock flipped(good);
        static_cast<juce::uint8*>(flipped.getData())[at] ^= 0x10;
        cases.push_back({ "byte " + juce::String((int) at) + " flipped", flipped });
    }
    return cases;
}

bool processesFiniteAudio(juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample(c, i, std::sin(0.05f * (float) (i + 512 * block)) * 0.5f);
        instance.processBlock(buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                if (! std::isfinite(buffer.getSample(c, i)))
                    return false;
    }
    return true;
}
} // namespace

TEST(DamagedStateHostTest, DamagedWholeStatesNeitherCrashNorPoisonAndLeaveAWorkingInstance)
{
    Vst3TestHost host;
    auto source = host.createInstance();
    auto target = host.createInstance();
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    source->prepareToPlay(48000.0, 512);
    target->prepareToPlay(48000.0, 512);

    for (const auto& [index, value] : kGoodValues)
        source->getParameters()[index]->setValueNotifyingHost(value);
    const auto good = Vst3TestHost::componentState(*source);
    ASSERT_GT(good.getSize(), kMarkerSize + 16);
    ASSERT_EQ(std::memcmp(static_cast<const char*>(good.getData()) + good.getSize() - kMarkerSize, kMarker, kMarkerSize), 0)
        << "the wrapper's trailer is where these cases expect it";

    // What the target saves once it holds the good state.
    ASSERT_TRUE(Vst3TestHost::setComponentState(*target, good));
    const auto expected = Vst3TestHost::pluginOwnState(*target);

    for (const auto& damage : damagedVersionsOf(good))
    {
        SCOPED_TRACE(damage.name.toStdString());
        ASSERT_TRUE(Vst3TestHost::setComponentState(*target, damage.bytes));
        for (auto* parameter : target->getParameters())
            EXPECT_TRUE(std::isfinite(parameter->getValue())) << parameter->getName(64);
        EXPECT_TRUE(processesFiniteAudio(*target));

        // Still sound: a good state restores every value and saves it again.
        ASSERT_TRUE(Vst3TestHost::setComponentState(*target, good));
        for (const auto& [index, value] : kGoodValues)
            EXPECT_FLOAT_EQ(target->getParameters()[index]->getValue(), value) << "parameter " << index;
        EXPECT_EQ(Vst3TestHost::pluginOwnState(*target), expected);
    }

    target->releaseResources();
    source->releaseResources();
}

// The per-user settings file is read by every instance as it is constructed:
// a damaged one, or one holding numbers no parameter can take, must neither
// hang nor stall the host, and leaves the processor on its defaults. (The
// ctest timeout of each test stands guard over the hang.)

#include "framework/processor/TaJuceAppLog.h"
#include "framework/platform/TaJucePreferencesStore.h"
#include "framework/processor/TaJucePersistentStorage.h"
#include "product/CorvaneProcessor.h"
#include "support/CapturingLogger.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

using namespace CorvaneParam;

namespace
{
juce::File settingsFile()
{
    return TaJucePreferencesStore(TaJucePersistentStorage::getDomain()).getFile();
}

juce::File appLog()
{
    return TaJuceAppLog::getLogFile();
}

void writeRaw(const juce::MemoryBlock& bytes)
{
    const auto file = settingsFile();
    file.getParentDirectory().createDirectory();
    std::ofstream out(file.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes.getData()), (std::streamsize) bytes.getSize());
}

juce::MemoryBlock text(const char* szText)
{
    return juce::MemoryBlock(szText, std::strlen(szText));
}

// A well-formed file whose PersistentParamMapVersion holds the float's bytes.
juce::MemoryBlock storedVersion(float value)
{
    juce::uint32 bits = 0;
    std::memcpy(&bits, &value, 4);
    const auto littleEndian = juce::ByteOrder::swapIfBigEndian(bits);
    const auto entry = "<preferences><entry key=\"PersistentParamMapVersion\" type=\"binary\" value=\""
                       + juce::Base64::toBase64(&littleEndian, 4) + "\"/></preferences>";
    return juce::MemoryBlock(entry.toRawUTF8(), entry.getNumBytesAsUTF8());
}

struct ProcessorSettingsTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    CapturingLogger log;
};
}

TEST_F(ProcessorSettingsTest, DamagedSettingsFileLeavesDefaultsAndIsKeptAsideOnTheNextWrite)
{
    const struct
    {
        const char* szName;
        juce::MemoryBlock bytes;
    } damages[] = {
        { "processing instruction then text", text("<?pi x?>text") },
        { "processing instruction in the entries", text("<preferences><?pi x?>text</preferences>") },
        { "truncated", text("<preferences><entry key=\"PersistentParamMapVersion\" type=\"binary\" val") },
        { "binary garbage", juce::MemoryBlock("\x89PNG\r\n\x1a\n\x00\x00\xff\xfe<<\x80\xc3", 16) },
    };

    for (const auto& damage : damages)
    {
        SCOPED_TRACE(damage.szName);
        settingsFile().getParentDirectory().deleteRecursively();
        writeRaw(damage.bytes);

        {
            CorvaneProcessor p;
            for (int i = 0; i < p.getNumParameters(); ++i)
                EXPECT_EQ(p.getParam(i).value.get(), p.getParam(i).defaultValue.get()) << "parameter " << i;
            EXPECT_FLOAT_EQ(p.getParam(PersistentParamMapVersion).value, 0.001f);
        }
        EXPECT_GE(log.countLinesContaining({ settingsFile().getFullPathName(), "damaged" }), 1);

        // As before: the next write keeps the damaged bytes aside and starts anew.
        ASSERT_TRUE(TaJucePersistentStorage::StorePluginString("Probe", "after"));
        juce::MemoryBlock aside;
        ASSERT_TRUE(settingsFile().getSiblingFile(settingsFile().getFileName() + ".corrupt").loadFileAsData(aside));
        EXPECT_EQ(aside, damage.bytes);
        EXPECT_EQ(TaJucePersistentStorage::QueryStoredPluginString("Probe"), "after");
    }
}

TEST_F(ProcessorSettingsTest, StoredNumbersNoParameterCanTakeAreLoggedAndReplacedByTheDefault)
{
    for (float stored : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 3.0e9f, -3.0e9f, 1.5f, -0.25f })
    {
        SCOPED_TRACE(stored);
        settingsFile().getParentDirectory().deleteRecursively();
        writeRaw(storedVersion(stored));

        CorvaneProcessor p;
        EXPECT_FLOAT_EQ(p.getParam(PersistentParamMapVersion).value, 0.001f);
        // The processor logs to the application log from its construction on.
        EXPECT_TRUE(appLog().loadFileAsString().contains("\"PersistentParamMapVersion\" ("))
            << appLog().loadFileAsString();

        // A restore runs the version check over the stored value.
        juce::MemoryBlock state;
        p.getStateInformation(state);
        p.setStateInformation(state.getData(), (int) state.getSize());
        EXPECT_FLOAT_EQ(p.getParam(PersistentParamMapVersion).value, 0.001f);

        float repaired = 0.0f;
        ASSERT_TRUE(TaJucePersistentStorage::QueryStoredPluginFloat("PersistentParamMapVersion", repaired));
        EXPECT_FLOAT_EQ(repaired, 0.001f) << "the damaged value is replaced by the default";
    }
}

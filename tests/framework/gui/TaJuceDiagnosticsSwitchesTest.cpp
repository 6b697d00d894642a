// The diagnostics switches the message thread keeps for the frames: read
// again once a second, or at once when the settings file changes.

#include "framework/gui/TaJuceDiagnosticsSwitches.h"
#include "support/DiagnosticsTestSupport.h"
#include "support/ScopedNoDisplay.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
struct DiagnosticsSwitchesTest : ::testing::Test
{
    ScopedNoDisplay noDisplay;
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    FakeDiagnosticsInput input;

    static bool runUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 300 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        return done();
    }
};

TEST_F(DiagnosticsSwitchesTest, ReadAgainOnceASecondOrWhenTheFileChanges)
{
    // No settings folder yet: nothing to watch, so only the clock brings a change in.
    TaJuceDiagnosticsSwitches switches;
    EXPECT_FALSE(switches.isDebugFeaturesOn());
    storeDebugInteger("ShowDebugFeatures", "1");
    storeDebugInteger("F9ScalesWindow", "1");
    const int reads = TaJuceDiagnosticsSwitches::getNumReads();
    for (int i = 0; i < 100; ++i)
        switches.keepCurrent();
    input.m_nTime = 999;
    switches.keepCurrent();
    EXPECT_EQ(TaJuceDiagnosticsSwitches::getNumReads(), reads);
    EXPECT_FALSE(TaJuceDiagnosticsSwitches::isDebugFeaturesOn());

    input.m_nTime = 1000;
    switches.keepCurrent();
    EXPECT_EQ(TaJuceDiagnosticsSwitches::getNumReads(), reads + 1);
    EXPECT_TRUE(TaJuceDiagnosticsSwitches::isDebugFeaturesOn());
    EXPECT_TRUE(TaJuceDiagnosticsSwitches::isF9ScalingOn());

    // The folder is watched from then on: a change counts at once, at the
    // next tick or by the message loop alone; no change, no read.
    storeDebugInteger("ShowDebugFeatures", "0");
    switches.keepCurrent();
    EXPECT_FALSE(TaJuceDiagnosticsSwitches::isDebugFeaturesOn());
    const int afterChange = TaJuceDiagnosticsSwitches::getNumReads();
    for (int i = 0; i < 100; ++i)
        switches.keepCurrent();
    EXPECT_EQ(TaJuceDiagnosticsSwitches::getNumReads(), afterChange);

    storeDebugInteger("ShowDebugFeatures", "2");
    EXPECT_TRUE(runUntil([] { return TaJuceDiagnosticsSwitches::isDebugFeaturesOn(); }));

    // Another file in the folder changes nothing.
    const int beforeOther = TaJuceDiagnosticsSwitches::getNumReads();
    const auto file = TaJucePreferencesStore(TaJucePersistentStorage::getDomain()).getFile();
    file.getSiblingFile("other.xml").replaceWithText("<x/>");
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    switches.keepCurrent();
    EXPECT_EQ(TaJuceDiagnosticsSwitches::getNumReads(), beforeOther);

    // The file removed: the switches are off again.
    file.deleteFile();
    EXPECT_TRUE(runUntil([] { return ! TaJuceDiagnosticsSwitches::isDebugFeaturesOn(); }));
}
} // namespace

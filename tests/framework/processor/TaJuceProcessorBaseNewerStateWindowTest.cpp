// A project saved by a newer version, opened where there is a screen: the
// user sees one warning per process, however many instances load such a
// state, and whichever thread restores it.

#include "product/CorvaneProcessor.h"
#include "support/CapturingLogger.h"
#include "support/TemporaryHome.h"
#include "support/XlibTestSetup.h"

#include <gtest/gtest.h>

#include <thread>

using namespace CorvaneParam;

namespace
{
int countAlertWindows()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)) != nullptr)
            ++count;
    return count;
}
}

TEST(ProcessorNewerStateWindowTest, WithADisplayOneWarningIsShownPerProcess)
{
    prepareXlibForTests();
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    ASSERT_NE(juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr);

    CorvaneProcessor first, second;
    CapturingLogger log;   // after the processors, which install the application log
    first.setParam(ParamMapVersion, 0.002f, true, false);
    juce::MemoryBlock newer;
    first.getStateInformation(newer);

    first.setStateInformation(newer.getData(), (int) newer.getSize());
    second.setStateInformation(newer.getData(), (int) newer.getSize());
    // A host may restore on another thread: the box still appears on the message thread.
    std::thread([&] { second.setStateInformation(newer.getData(), (int) newer.getSize()); }).join();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200);

    EXPECT_EQ(countAlertWindows(), 1);
    EXPECT_EQ(log.countLinesContaining({ "newer version" }), 3);

    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);

    first.setStateInformation(newer.getData(), (int) newer.getSize());
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    EXPECT_EQ(countAlertWindows(), 0) << "once per process, even after the first was closed";
}

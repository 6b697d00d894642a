// A project saved by a newer version, opened where there is no screen (a
// headless render, a scanner, a batch job): the warning goes to the log, and
// nothing tries to put a box on a screen that is not there.

#include "product/CorvaneProcessor.h"
#include "support/CapturingLogger.h"
#include "support/ScopedNoDisplay.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace CorvaneParam;

TEST(ProcessorNewerStateTest, WithoutADisplayTheWarningIsLoggedAndNoBoxIsShown)
{
    ScopedNoDisplay noDisplay;
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    CorvaneProcessor p;
    CapturingLogger log;   // after the processor, which installs the application log
    p.setParam(ParamMapVersion, 0.002f, true, false);   // one version past this code's
    juce::MemoryBlock newer;
    p.getStateInformation(newer);

    for (int load = 0; load < 2; ++load)
    {
        p.setStateInformation(newer.getData(), (int) newer.getSize());
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    }

    EXPECT_EQ(log.countLinesContaining({ "newer version", "parameter map 2" }), 2);
    EXPECT_EQ(juce::TopLevelWindow::getNumTopLevelWindows(), 0);
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), 0);
}

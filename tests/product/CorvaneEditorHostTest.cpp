// The plug-in's window, opened by a VST3 host under Xvfb.

#include "support/ScopedDebugCapture.h"
#include "support/TemporaryHome.h"
#include "support/Vst3TestHost.h"

#include <gtest/gtest.h>

TEST(CorvaneEditorHost, TheHostOpensAndClosesThePluginWindow)
{
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI juce;
    Vst3TestHost host;
    auto plugin = host.createInstance();
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->hasEditor());

    ScopedDebugCapture debug;
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        std::unique_ptr<juce::AudioProcessorEditor> editor(plugin->createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        editor->addToDesktop(0);
        editor->setVisible(true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(400);
        EXPECT_EQ(editor->getWidth(), 430);
        EXPECT_EQ(editor->getHeight(), 350);
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    }
    EXPECT_EQ(debug.text().find("ERROR"), std::string::npos) << debug.text();
}

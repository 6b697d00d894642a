#pragma once

#include "product/CorvaneProcessor.h"
#include "support/GuiTestEditor.h"
#include "support/TemporaryHome.h"
#include "support/XlibTestSetup.h"

#include <gtest/gtest.h>

// A test editor on a processor, for tests that put it in a real window under
// Xvfb. The test adds it to the desktop; tearing down stops its render thread
// before the window goes.
struct EditorWindowFixture : ::testing::Test
{
    XlibFirst xlib;
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    CorvaneProcessor processor;
    GuiTestEditor editor;

    explicit EditorWindowFixture(int width, int height) : editor(&processor, width, height) {}

    void TearDown() override
    {
        editor.m_oglComponent.stopRenderThread();
        editor.removeFromDesktop();
    }
};

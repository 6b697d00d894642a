#pragma once

#include "product/CorvaneProcessor.h"
#include "support/GuiTestEditor.h"
#include "support/RecordingOglFunctions.h"
#include "support/ScopedNoDisplay.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

// An editor without a display whose canvas records the OpenGL calls, for
// tests that bind controls to a processor and look at what they draw.
struct ControlTestFixture : ::testing::Test
{
    ScopedNoDisplay noDisplay;
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    CorvaneProcessor processor;
    GuiTestEditor editor { &processor };
    RecordingOglFunctions gl;
    TaOglComponent& canvas = editor.m_oglComponent;

    void SetUp() override
    {
        canvas.setOglFunctions(&gl);
        // Bring the cache to a known state, then forget the calls it made.
        canvas.oglStateReset();
        canvas.oglStateApply();
        gl.calls.clear();
    }
    void TearDown() override { canvas.setOglFunctions(nullptr); }

    float value(int index) { return processor.getParam(index).value; }
};

// Records what a control tells its listeners, in order.
struct ListenerSpy : TaJuceControl::Listener
{
    std::vector<std::string> events;
    void controlValueChanged(TaJuceControl* c) override { events.push_back("value " + juce::String(c->getValue(), 3).toStdString()); }
    void controlEditStarted(TaJuceControl*) override { events.push_back("start"); }
    void controlEditEnded(TaJuceControl*) override { events.push_back("end"); }
};

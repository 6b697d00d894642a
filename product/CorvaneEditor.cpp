#include "product/CorvaneEditor.h"

#include "product/CorvaneProcessor.h"

CorvaneEditor::CorvaneEditor(CorvaneProcessor* processor)
    : TaJuceEditorBase(processor)
{
    {
        const juce::ScopedLock sl(m_csGuiLock);
        constructorStart();
        constructorEnd();
        m_oglComponent.m_bReady = true;
        updateGui();
    }
    m_rectBaseBounds = getLocalBounds();
}

CorvaneEditor::~CorvaneEditor()
{
    stopTimer();
    m_oglComponent.stopRenderThread();
    const juce::ScopedLock sl(m_csGuiLock);
    destructorEnd();
}

void CorvaneEditor::init()
{
    startGuiUpdateTimer();
}

void CorvaneEditor::constructorStart()
{
    setSize(defaultWidth, defaultHeight);
}

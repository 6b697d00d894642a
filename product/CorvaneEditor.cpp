#include "product/CorvaneEditor.h"

#include "product/CorvaneProcessor.h"

CorvaneEditor::CorvaneEditor(CorvaneProcessor* processor)
    : TaJuceEditorBase(processor)
{
    runConstructionHooks();
}

CorvaneEditor::~CorvaneEditor()
{
    runDestructionHooks();
}

void CorvaneEditor::init()
{
    startGuiUpdateTimer();
}

void CorvaneEditor::constructorStart()
{
    setSize(defaultWidth, defaultHeight);
}

#pragma once

#include <JuceHeader.h>

// The interface through which an outside driver (an offline or stand-alone
// host) drives a processor. The processor base implements it; nothing in a
// plug-in host calls it.
class TaJuceDispatchHandler
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void newPresetLoaded() = 0;
        virtual void showBaseMenu() = 0;
        virtual void notifyNewFile() = 0;
        virtual void notifyAnalysisStarted() = 0;
        virtual void notifyRenderStarted() = 0;
        virtual void notifyCancel() = 0;
        virtual void enterModalState() = 0;
        virtual void exitModalState() = 0;
        virtual void parseCommandLine(const char* text) = 0;
        virtual void setInStandalone() = 0;
        virtual void passReadyFunction(void (*function)(int*)) = 0;
        virtual void passLogFunction(void (*function)(juce::CharPointer_UTF8, unsigned long)) = 0;
        virtual void passParamDumpFunction(void (*function)(juce::CharPointer_UTF8, unsigned long)) = 0;
        virtual void passFinishFunction(void (*function)(int*)) = 0;
        virtual void performResize(juce::Point<int>* size, bool* fullScreen) = 0;
    };
};

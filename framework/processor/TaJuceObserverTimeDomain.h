#pragma once

#include "framework/processor/TaJuceObserver.h"

// An observer of time-domain audio blocks.
class TaJuceObserverTimeDomain : public TaJuceObserver
{
public:
    TaJuceObserverTimeDomain() = default;
    ~TaJuceObserverTimeDomain() override = default;
};

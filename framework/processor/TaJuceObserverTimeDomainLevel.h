#pragma once

#include "framework/processor/TaJuceObserverTimeDomain.h"

// An observer of levels in time-domain audio blocks.
class TaJuceObserverTimeDomainLevel : public TaJuceObserverTimeDomain
{
public:
    TaJuceObserverTimeDomainLevel() = default;
    ~TaJuceObserverTimeDomainLevel() override = default;
};

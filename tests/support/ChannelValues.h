#pragma once

#include "support/InProcessSession.h"

#include <ostream>
#include <vector>

// What an alignment leaves on one channel: its delay in samples and polarity.
struct ChannelValues
{
    int delay = 0;
    bool inverted = false;
    bool operator==(const ChannelValues& o) const { return delay == o.delay && inverted == o.inverted; }
};

inline std::ostream& operator<<(std::ostream& os, const ChannelValues& v)
{
    return os << "{" << v.delay << (v.inverted ? ", inverted}" : "}");
}

// Every channel of every instance, in session order.
inline std::vector<ChannelValues> channelValues(const InProcessSession& session)
{
    std::vector<ChannelValues> values;
    for (int i = 0; i < session.getNumInstances(); ++i)
        for (int c = 0; c < session.getProcessor(i).getTotalNumInputChannels(); ++c)
            values.push_back({ session.getDelaySamples(i, c), session.isInverted(i, c) });
    return values;
}

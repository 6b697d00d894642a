// Instances in one process find one another, form groups with one reference
// channel each, and raise the flags their editors poll.

#include "product/CorvaneProcessor.h"
#include "product/CorvaneRegistry.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace CorvaneParam;

namespace
{
struct CorvaneRegistryTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    std::vector<std::unique_ptr<CorvaneProcessor>> processors;

    void SetUp() override
    {
        auto& registry = CorvaneRegistry::get();
        registry.mostRecentGroupID = 0;
        for (int g = 0; g < CorvaneRegistry::kNumGroups; ++g)
            registry.groupTrackingStrArray.set(g, CorvaneRegistry::defaultGroupName(g));
    }

    CorvaneProcessor& add()
    {
        processors.push_back(std::make_unique<CorvaneProcessor>());
        return *processors.back();
    }

    void remove(CorvaneProcessor& p)
    {
        for (auto it = processors.begin(); it != processors.end(); ++it)
            if (it->get() == &p)
            {
                processors.erase(it);
                return;
            }
    }

    static void setGroup(CorvaneProcessor& p, int group)
    {
        p.setParam(MyGroupID, (float) group / 1000.0f, true, false);
    }
};
}

TEST_F(CorvaneRegistryTest, InstancesAreNamedAndTheFirstLeadsGroupZero)
{
    auto& a = add();
    auto& b = add();
    auto& c = add();

    EXPECT_EQ(a.getTrackName(), "Audio 1");
    EXPECT_EQ(b.getTrackName(), "Audio 2");
    EXPECT_EQ(c.getTrackName(), "Audio 3");
    EXPECT_TRUE(a.isCoordinator());
    EXPECT_FALSE(b.isCoordinator());

    EXPECT_EQ(a.getReferenceCode(), 1);
    EXPECT_EQ(b.getReferenceCode(), 0);
    EXPECT_EQ(c.getReferenceCode(), 0);
    auto ref = a.findGroupReference(0);
    EXPECT_EQ(ref.processor, &a);
    EXPECT_EQ(ref.channel, 0);

    // The reference and the coordinator role pass on when the first goes.
    remove(a);
    EXPECT_TRUE(b.isCoordinator());
    EXPECT_EQ(b.getReferenceCode(), 1);
    EXPECT_EQ(c.getReferenceCode(), 0);
    EXPECT_EQ(c.getTrackName(), "Audio 3") << "names are not recomputed";
}

TEST_F(CorvaneRegistryTest, ReferenceIsExclusiveAndFollowsGroupMoves)
{
    auto& a = add();
    auto& b = add();
    auto& c = add();

    // Choosing channel 1 of b clears every other reference of the group.
    EXPECT_TRUE(a.changeGroupReference(&b, 1));
    EXPECT_EQ(b.getReferenceCode(), 2);
    EXPECT_EQ(a.getReferenceCode(), 0);
    EXPECT_FALSE(a.changeGroupReference(&b, 1)) << "already the reference";

    // Moving the reference to an empty group keeps its channel there; the
    // first instance left behind becomes the old group's reference.
    setGroup(b, 2);
    EXPECT_EQ(b.getReferenceCode(), 2);
    EXPECT_EQ(a.getReferenceCode(), 1);

    // Moving into a group that has a reference leaves the mover without one.
    setGroup(c, 2);
    EXPECT_EQ(c.getReferenceCode(), 0);
    EXPECT_EQ(b.getReferenceCode(), 2);
    EXPECT_EQ(CorvaneRegistry::get().mostRecentGroupID.load(), 2);

    // A new instance joins the most recently chosen group.
    auto& d = add();
    EXPECT_EQ(d.getGroupId(), 2);
    EXPECT_EQ(d.getReferenceCode(), 0);
}

TEST_F(CorvaneRegistryTest, GroupNamesAndTheSelectorList)
{
    auto& a = add();
    auto& b = add();

    EXPECT_EQ(a.getGroupDropdownOptions(), juce::StringArray({ "Group A", "Group B" }));
    setGroup(b, 3);
    EXPECT_EQ(a.getGroupDropdownOptions().size(), 5);
    EXPECT_EQ(a.getGroupDropdownOptions()[4], "Group E");
    setGroup(b, 15);
    EXPECT_EQ(a.getGroupDropdownOptions().size(), 16);

    a.setCurrentGroupName("Drums");
    EXPECT_EQ(a.getCurrentGroupName(), "Drums");
    EXPECT_EQ(b.getCurrentGroupName(), "Group P");
    a.setCurrentGroupName("");
    EXPECT_EQ(a.getCurrentGroupName(), "Group A");

    EXPECT_EQ(b.getParameterText(MyGroupID), "Group P");
}

TEST_F(CorvaneRegistryTest, ChannelRowsAndTheirSetters)
{
    auto& a = add();
    auto& b = add();

    auto rows = a.getGroupChannels(&a);
    // Each instance has the plug-in's default stereo layout here.
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].processor, &a);
    EXPECT_EQ(rows[0].channel, 0);
    EXPECT_TRUE(rows[0].isReference);
    EXPECT_EQ(rows[3].processor, &b);
    EXPECT_EQ(rows[3].channel, 1);
    EXPECT_EQ(rows[3].trackName, "Audio 2");

    auto strip = rows[3];
    strip.delay = 0.25f;
    EXPECT_TRUE(a.setDelayParameterFromControls(strip));
    EXPECT_FALSE(a.setDelayParameterFromControls(strip)) << "same value again";
    EXPECT_EQ(b.getParam(DelayAmountR).value, 0.25f);
    strip.polarity = true;
    EXPECT_TRUE(a.setPolarityParameterFromControls(strip));
    EXPECT_EQ(b.getParam(PolarityR).value, 1.0f);

    a.setBypassParameterOnAll(true);
    EXPECT_EQ(a.getParam(BypassL).value, 1.0f);
    EXPECT_EQ(b.getParam(BypassR).value, 1.0f);

    struct Case { const char* given; const char* stored; };
    for (auto c : { Case { "Kick[L]", "Kick" }, Case { "Snare", "Snare" }, Case { "[R]", "Audio 2" } })
    {
        strip.trackName = c.given;
        EXPECT_TRUE(a.changeChannelName(strip));
        EXPECT_EQ(b.getTrackName(), c.stored);
    }

    // A row of an instance that has gone is refused.
    remove(b);
    EXPECT_FALSE(a.setDelayParameterFromControls(strip));
    EXPECT_FALSE(a.changeChannelName(strip));
}

TEST_F(CorvaneRegistryTest, FlagsReachTheGroupOnly)
{
    auto& a = add();
    auto& b = add();
    auto& c = add();
    setGroup(c, 1);
    for (auto* p : { &a, &b, &c })
    {
        p->setUpdateControlGrid(false);
        p->setParamsChanged(false);
        p->setDrawControlGrid(false);
    }

    a.setUpdateControlGridOnAll(true);
    a.setNeedToUpdateGuiOnAll();
    a.setFoundUncorrelatedOnAll(true);
    EXPECT_TRUE(b.getUpdateControlGrid());
    EXPECT_TRUE(b.haveParamsChanged());
    EXPECT_TRUE(b.getFoundUncorrelated());
    EXPECT_FALSE(c.getUpdateControlGrid());
    EXPECT_FALSE(c.haveParamsChanged());
    EXPECT_FALSE(c.getFoundUncorrelated());

    a.setDrawControlGridOnAll(true);
    EXPECT_TRUE(c.getDrawControlGrid());

    // A parameter change of a member reaches the group's editors.
    b.setUpdateControlGrid(false);
    a.setParam(PolarityL, 1.0f, true, false);
    EXPECT_TRUE(b.getUpdateControlGrid());
    EXPECT_FALSE(c.getUpdateControlGrid());
}

// Instances made one after another, as a host loads them, start their 50 ms
// timers at different moments; started again together, all of an instance's
// period come due in one go, so the message thread wakes once for all.
TEST_F(CorvaneRegistryTest, TheTimersOfAllInstancesComeDueTogether)
{
    // One batch of callbacks; apart, they lie several milliseconds apart.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr double kSameMomentMs = 4.0;
#else
    constexpr double kSameMomentMs = 2.0;
#endif
    struct TimedProcessor : CorvaneProcessor
    {
        void timerCallbackInner() override
        {
            calls.push_back(juce::Time::getMillisecondCounterHiRes());
            CorvaneProcessor::timerCallbackInner();
        }
        std::vector<double> calls;
    };
    // Another timer keeps JUCE's timer thread busy, as a host's windows do:
    // timers started apart then keep their phases apart.
    struct Busy : juce::Timer
    {
        void timerCallback() override {}
    } busy;
    busy.startTimer(1);
    std::vector<TimedProcessor*> timed;
    for (int i = 0; i < 4; ++i)
    {
        auto owned = std::make_unique<TimedProcessor>();
        timed.push_back(owned.get());
        processors.push_back(std::move(owned));
        timed.back()->startTimer(50);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(12);
    }

    CorvaneProcessor::startTimersTogether();
    for (auto* p : timed)
        p->calls.clear();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(520);

    // Round r of every instance: the same moment.
    size_t rounds = timed.front()->calls.size();
    for (auto* p : timed)
        rounds = std::min(rounds, p->calls.size());
    EXPECT_GE(rounds, 8u);
    for (size_t r = 0; r < rounds; ++r)
    {
        double first = timed.front()->calls[r], last = first;
        for (auto* p : timed)
        {
            first = std::min(first, p->calls[r]);
            last = std::max(last, p->calls[r]);
        }
        EXPECT_LT(last - first, kSameMomentMs) << "round " << r;
    }
    for (auto* p : timed)
        p->stopTimer();
}

// The processor base's small hooks: vendor-specific calls, filter updates,
// the host defaults after a fresh layout, and the dispatch-listener calls.

#include "product/CorvaneProcessor.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace CorvaneParam;

namespace
{
// Counts calls to two overridable hooks and exposes the protected processing mode for checking.
struct Processor : CorvaneProcessor
{
    int filterUpdates = 0;
    bool updateFilter() override
    {
        ++filterUpdates;
        return true;
    }
    int audioSuiteChanges = 0;
    void audioSuiteStateChanged() override { ++audioSuiteChanges; }
    using TaJuceProcessorBase::m_nProcessingMode;
};

struct ProcessorHooksTest : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    Processor p;
};

// Short name for the vendor key; every call below except the first uses it.
constexpr int key = TaJuceProcessorBase::kVendorSpecificKey;
}

// A call with any other key or a value outside 101..220 returns 0; value 214 returns 1.
TEST_F(ProcessorHooksTest, VendorSpecificCalls)
{
    // Only the vendor key and values 101..220 are handled.
    EXPECT_EQ(p.vendorSpecificVST2(key + 1, 214, nullptr, 1.0f), 0);
    EXPECT_EQ(p.vendorSpecificVST2(key, 100, nullptr, 1.0f), 0);
    EXPECT_EQ(p.vendorSpecificVST2(key, 221, nullptr, 1.0f), 0);
    EXPECT_EQ(p.vendorSpecificVST2(key, 214, nullptr, 1.0f), 1);

    juce::String text;
    // Value 105 writes into the juce::String the pointer refers to; a fresh processor reports
    // "False".
    p.vendorSpecificVST2(key, 105, &text, 0.0f);
    EXPECT_EQ(text, "False");

    // 202 reports 0 until 203 is sent, and 1 after it.
    EXPECT_EQ(p.vendorSpecificVST2(key, 202, nullptr, 0.0f), 0);
    p.vendorSpecificVST2(key, 203, nullptr, 0.0f);
    EXPECT_EQ(p.vendorSpecificVST2(key, 202, nullptr, 0.0f), 1);

    juce::XmlElement details("FILEDETAILS");
    details.setAttribute("FULLPATHNAME", "/tmp/take.wav");
    // 204 takes a FILEDETAILS element and records its FULLPATHNAME. An element with another tag is
    // ignored, and a FILEDETAILS without that attribute clears the path.
    p.vendorSpecificVST2(key, 204, &details, 0.0f);
    EXPECT_EQ(p.getCurrentFilePath(), "/tmp/take.wav");
    p.vendorSpecificNewFileLoaded(juce::XmlElement("OTHER"));
    EXPECT_EQ(p.getCurrentFilePath(), "/tmp/take.wav");
    p.vendorSpecificNewFileLoaded(juce::XmlElement("FILEDETAILS"));
    EXPECT_EQ(p.getCurrentFilePath(), "");

    // Null pointers are refused, not followed.
    for (int value : { 105, 201, 204, 211, 219 })
        EXPECT_EQ(p.vendorSpecificVST2(key, value, nullptr, 2.0f), 0) << value;

    // A writable char array, because the call takes a non-const pointer; the quoted part holds a
    // comma.
    char commandLine[] = "a,\"b,c\"";
    EXPECT_EQ(p.vendorSpecificVST2(key, 219, commandLine, 0.0f), 1);

    // 217 enters the modal state and 218 leaves it.
    p.vendorSpecificVST2(key, 217, nullptr, 0.0f);
    EXPECT_TRUE(p.isInModalState());
    p.vendorSpecificVST2(key, 218, nullptr, 0.0f);
    EXPECT_FALSE(p.isInModalState());

    // After an offline pass, blocks pass unprocessed.
    p.vendorSpecificVST2(key, 103, nullptr, 0.0f);
    // The processing mode stores the value that was sent, here 103.
    EXPECT_EQ(p.m_nProcessingMode, 103);
}

// Each request yields exactly one update on a later timer tick: two requests followed by three
// ticks give two updates, so requests are counted rather than merged.
TEST_F(ProcessorHooksTest, EveryRequestedFilterUpdateRunsOnce)
{
    // Drains the update left pending by the constructor so the count below starts clean.
    p.timerCallback();   // the update pending since construction
    const int before = p.filterUpdates;
    p.setFilterNeedsUpdating();
    p.setFilterNeedsUpdating();
    p.timerCallback();
    p.timerCallback();
    p.timerCallback();
    EXPECT_EQ(p.filterUpdates - before, 2);
}

// A layout change makes the current values the host's defaults and clears the undo history.
TEST_F(ProcessorHooksTest, AFreshLayoutMakesCurrentValuesTheHostDefaults)
{
    p.setParam(DelayAmountL, 0.25f, true, false);
    ASSERT_TRUE(p.canUndo());
    p.processorLayoutsChanged();
    EXPECT_FLOAT_EQ(p.getParameters()[DelayAmountL]->getDefaultValue(), 0.25f);
    EXPECT_FALSE(p.canUndo());
}

TEST_F(ProcessorHooksTest, DispatchListenerCalls)
{
    p.setIsAudiosuite(true);
    // The repeated call with the same value does not notify a second time.
    p.setIsAudiosuite(true);
    EXPECT_EQ(p.audioSuiteChanges, 1);

    // Static because the callbacks are captureless lambdas. The argument is seeded with a non-null
    // value so the nullptr check can only pass if the callback ran.
    static int readyCalls;
    static int* readyArgument;
    readyCalls = 0;
    readyArgument = reinterpret_cast<int*>(1);
    p.passReadyFunction([](int* argument) {
        ++readyCalls;
        readyArgument = argument;
    });
    EXPECT_EQ(readyCalls, 1);
    EXPECT_EQ(readyArgument, nullptr);

    static std::string dump;
    p.passParamDumpFunction([](juce::CharPointer_UTF8 text, unsigned long length) { dump.assign(text, length); });
    // The dump starts with this header, lists each normal parameter as id, name and display value,
    // and then the persistent parameters.
    EXPECT_EQ(dump.rfind("ParameterID | Parameter Name: Display Value \n  Normal Parameters \n", 0), 0u);
    EXPECT_NE(dump.find("DelayAmountL | Delay Slider 1: 0\n"), std::string::npos);
    EXPECT_NE(dump.find("Persistent Parameters: \n9000 | Default Channel Routing: "), std::string::npos);

    // Without an editor nothing is resized.
    juce::Point<int> size(100, 100);
    bool fullScreen = false;
    // There are no expectations; the test passes if the call returns while no editor exists.
    p.performResize(&size, &fullScreen);
}

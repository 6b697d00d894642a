// Gradients, the modal darkening layer and the dynamic display.

#include "framework/controls/TaJuceDynamicDisplay.h"
#include "framework/controls/TaJuceGradient.h"
#include "framework/controls/TaJuceModalBackground.h"
#include "framework/controls/TaJuceMultiGradientHelper.h"
#include "framework/processor/TaJuceObserverLevelMeter.h"
#include "support/ControlTestFixture.h"

namespace
{
// Adds nothing to ControlTestFixture. The tests below use its editor, canvas, gl call recorder and
// processor.
struct ModalBackgroundTest : ControlTestFixture
{
};

// A widget that follows a level meter, as the product's receiving-audio dot.
struct MeterDot : TaOglChildComponent, TaJuceDynamicDisplay
{
    MeterDot() : TaOglChildComponent("dot") {}
    // Render thread.
    void render(int) override
    {
        // The level is read only when getSourceAs yields a level meter. Otherwise lastLevelDb
        // keeps whatever it held before.
        if (auto meter = getSourceAs<TaJuceObserverLevelMeter>())
            lastLevelDb = meter->getLevelDb();
    }
    // Starts far below any level the test reads, so a value near -6 dB can only come from a meter.
    float lastLevelDb = -1000.0f;
};
} // namespace

// With stops, positions before the first stop take its colour and positions after the last stop
// take the last colour. A position between two stops is interpolated by its share of the gap. For
// inner, 0.5 lies (0.5 - 0.2) / (0.8 - 0.2) = 0.5 of the way, which gives the half-way mix of red
// and blue.
TEST(MultiGradientHelper, AnswersTheColourAtAnyPosition)
{
    // With no colour stops, the helper is expected to answer white.
    TaJuceMultiGradientHelper none;
    EXPECT_EQ(none.getColourAtPosition(0.3f), juce::Colours::white);

    TaJuceMultiGradientHelper full, inner;
    full.m_colourStops.add({ 0.0f, juce::Colours::red });
    full.m_colourStops.add({ 1.0f, juce::Colours::blue });
    inner.m_colourStops.add({ 0.2f, juce::Colours::red });
    inner.m_colourStops.add({ 0.8f, juce::Colours::blue });

    struct Case { const TaJuceMultiGradientHelper* g; float p; juce::Colour expected; };
    const Case cases[] = {
        { &full, 0.5f, juce::Colours::red.interpolatedWith(juce::Colours::blue, 0.5f) },
        { &full, -1.0f, juce::Colours::red },
        { &full, 2.0f, juce::Colours::blue },
        { &inner, 0.1f, juce::Colours::red },
        { &inner, 0.9f, juce::Colours::blue },
        { &inner, 0.8f, juce::Colours::blue },
        { &inner, 0.5f, juce::Colours::red.interpolatedWith(juce::Colours::blue, 0.5f) },
    };
    // Streams the position into the failure message, so a failing row can be told apart from the
    // others.
    for (const auto& c : cases)
        EXPECT_EQ(c.g->getColourAtPosition(c.p), c.expected) << c.p;
}

// Red is expected before the two top vertices and black before the two bottom ones, at the 40 x 30
// corners.
TEST_F(ModalBackgroundTest, AGradientSendsItsCornerColoursWithTheirVertices)
{
    TaJuceGradient gradient("panel");
    gradient.setEditor(&editor);
    gradient.setSize(40, 30);
    gradient.setHorizontalColours(juce::Colours::red, juce::Colours::black);
    gradient.render(0);
    // Keeps only the colour and vertex calls, so other recorded GL calls do not affect the
    // comparison. rfind(prefix, 0) == 0 is a prefix test.
    std::vector<std::string> sequence;
    for (const auto& c : gl.calls)
        if (c.rfind("color", 0) == 0 || c.rfind("vertex", 0) == 0)
            sequence.push_back(c);
    EXPECT_EQ(sequence, (std::vector<std::string> { "color 255 0 0 255", "vertex 0 0", "vertex 40 0",
                                                    "color 0 0 0 255", "vertex 40 30", "vertex 0 30" }));
}

TEST_F(ModalBackgroundTest, ActivatingStacksBothLayersOnTopAndDeactivatingHidesThem)
{
    TaOglChildComponent earlier("earlier");
    editor.addAndMakeVisible(&earlier);
    TaJuceModalBackground background;
    // The darkening layer's default colour is black at alpha 128.
    EXPECT_EQ(background.m_btnDarken.getButtonColour(TaJuceControlWithHelpers::eImageOn), juce::Colour((juce::uint8) 0, 0, 0, (juce::uint8) 128));

    // With a null editor, setActive only sets m_bActive. Neither layer gets a parent.
    background.setActive(nullptr, true); // only the flag
    EXPECT_TRUE(background.m_bActive);
    EXPECT_EQ(background.m_btnDarken.getParentComponent(), nullptr);
    // Resets the flag so the loop below starts from the inactive state.
    background.m_bActive = false;

    // On the second pass the layers are already in the canvas. Activating again must still leave
    // them as the two topmost children.
    for (int i = 0; i < 2; ++i) // twice: as after the first call
    {
        background.setActive(&editor, true);
        const int n = canvas.getNumChildComponents();
        // JUCE keeps children in z-order, so the last child is the frontmost. The backdrop is
        // expected on top, with the darkening layer just below it.
        EXPECT_EQ(canvas.getChildComponent(n - 1), &background.m_btnBackdrop);
        EXPECT_EQ(canvas.getChildComponent(n - 2), &background.m_btnDarken);
        EXPECT_TRUE(background.m_btnDarken.isVisible());
        EXPECT_EQ(background.m_btnBackdrop.m_pEditor, &editor);
    }
    // Deactivating hides both layers but leaves them in the canvas.
    background.setActive(&editor, false);
    EXPECT_FALSE(background.m_btnDarken.isVisible());
    EXPECT_FALSE(background.m_btnBackdrop.isVisible());
    // background is a local, so its layers are taken out of the canvas before it goes. This is
    // done inside changeComponentTree, as every canvas removal in these tests is.
    editor.changeComponentTree([&] {
        canvas.removeChildComponent(&background.m_btnDarken);
        canvas.removeChildComponent(&background.m_btnBackdrop);
    });
}

TEST_F(ModalBackgroundTest, ADynamicDisplayReadsAMeterFedByTheAudioPath)
{
    // Prepares the processor for 48 kHz and 256-sample blocks before any audio is processed.
    processor.setRateAndBufferSizeDetails(48000.0, 256);
    processor.prepareToPlay(48000.0, 256);
    MeterDot dot;
    dot.setEditor(&editor);
    dot.setSource(processor.getLevelMeter(0));
    dot.render(0);
    // Nothing has been processed yet, so the meter reads silence.
    EXPECT_LT(dot.lastLevelDb, -100.0f); // silence so far

    juce::AudioBuffer<float> buffer(processor.getTotalNumInputChannels(), 256);
    buffer.clear();
    // A single sample of 0.5 on channel 0. 20 * log10(0.5) is about -6.02 dB, which is what the
    // dot is expected to read after this block.
    buffer.setSample(0, 10, 0.5f);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    dot.render(0);
    EXPECT_NEAR(dot.lastLevelDb, -6.02f, 0.1f);

    // A new source while the old one is drawn: the old one lives on meanwhile.
    TaJuceDynamicDisplay::SourcePtr held = dot.getSource();
    dot.setSource(nullptr);
    EXPECT_EQ(held.get(), processor.getLevelMeter(0));
    // Releases the processor after the test, matching the prepareToPlay above.
    processor.releaseResources();
}

// The editor's diagnostics pass: the function keys and the overlays and dumps
// they switch, the profiling band, the load histogram, the driver strings and
// the F9 window sweep. The pass is run directly with a fake keyboard and
// OpenGL recorded.

#include "framework/gui/TaJuceComponentInspection.h"
#include "framework/processor/TaJuceIdentity.h"
#include "product/CorvaneProcessor.h"
#include "support/CapturingLogger.h"
#include "support/DiagnosticsTestSupport.h"
#include "support/RecordingOglFunctions.h"
#include "support/ScopedDebugCapture.h"
#include "support/ScopedNoDisplay.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using juce::KeyPress;

// Each test gets a fresh processor prepared at 48 kHz with 256-sample blocks, and an editor of 400
// × 300 whose OpenGL calls are recorded.
struct DiagnosticsTest : ::testing::Test
{
    ScopedNoDisplay noDisplay;
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    FakeDiagnosticsInput input;
    CorvaneProcessor processor;
    RecordingOglFunctions gl;
    std::unique_ptr<DiagnosticsTestEditor> editor;

    void SetUp() override
    {
        // The diagnostics flags outlive any one editor, so they are reset before each test and
        // again after it, or one test's toggles would leak into the next.
        TaJuceDiagnostics::resetProcessState();
        // The session block reads these values back: the F4 test expects 48000 and 256.
        processor.setRateAndBufferSizeDetails(48000.0, 256);
        processor.prepareToPlay(48000.0, 256);
        // A unique_ptr lets TearDown destroy the editor before the state is reset, and before the
        // processor it points to goes away.
        editor = std::make_unique<DiagnosticsTestEditor>(&processor, 400, 300);
        editor->m_oglComponent.setOglFunctions(&gl);
    }
    void TearDown() override
    {
        editor.reset();
        TaJuceDiagnostics::resetProcessState();
    }

    // Clears the GL record and any pending texts before running one render pass, so both results
    // belong to that pass alone.
    std::vector<DiagnosticsTestEditor::Text> frame()
    {
        gl.calls.clear();
        editor->takeTexts();
        editor->postRenderCallbackOuter();
        return editor->takeTexts();
    }
    // The key held for a few frames with the modifiers, then let go.
    std::vector<DiagnosticsTestEditor::Text> press(int key, int modifiers = 0)
    {
        input.setModifiers(modifiers);
        input.setKey(key, true);
        frame();
        frame();
        auto texts = frame();
        input.setKey(key, false);
        input.setModifiers(0);
        frame();
        return texts;
    }
    static bool hasText(const std::vector<DiagnosticsTestEditor::Text>& texts, const juce::String& start)
    {
        for (const auto& t : texts)
            if (t.text.startsWith(start))
                return true;
        return false;
    }
    // A missing text gives a rect of -1s, which no expected area equals.
    static juce::Rectangle<int> areaOf(const std::vector<DiagnosticsTestEditor::Text>& texts, const juce::String& text)
    {
        for (const auto& t : texts)
            if (t.text == text)
                return t.area;
        return { -1, -1, -1, -1 };
    }
    // The recorder logs a rect by its two corners, not by its size, so a 20-pixel band at the
    // bottom of 300 is "0 280 400 300".
    bool drewRect(int x1, int y1, int x2, int y2) const
    {
        const auto wanted = "rect " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " + std::to_string(y2);
        for (const auto& c : gl.calls)
            if (c == wanted)
                return true;
        return false;
    }
};

TEST_F(DiagnosticsTest, F4ShowsTheSessionBlockAndAHeldKeyActsOnce)
{
    storeDebugInteger("ShowDebugFeatures", "1");
    input.setKey(KeyPress::F4Key, true);
    std::vector<DiagnosticsTestEditor::Text> texts;
    // Held for 20 frames, the key still toggles the flag only once.
    for (int i = 0; i < 20; ++i)
        texts = frame();
    EXPECT_TRUE(TaJuceDiagnostics::displayPluginSessionInfo);
    // Six lines of 12 from y = 10 end at 82; a 10-pixel margin gives 92, and 200 + 2 × 10 gives
    // the 220 width.
    EXPECT_TRUE(drewRect(0, 0, 220, 92));
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0].text, "Sample Rate           : " + juce::String(48000.0));
    EXPECT_EQ(texts[0].area, juce::Rectangle<int>(10, 10, 200, 12));
    EXPECT_EQ(texts[0].colour, juce::Colours::white);
    EXPECT_EQ(texts[3].text, "Block Size            : 256");
    EXPECT_EQ(texts[5].text, "Transport Pos (smpls) : 0");
    EXPECT_EQ(texts[5].area, juce::Rectangle<int>(10, 70, 200, 12));

    // The release takes a frame of its own; the following press then toggles the block off.
    input.setKey(KeyPress::F4Key, false);
    frame();
    press(KeyPress::F4Key);
    EXPECT_FALSE(TaJuceDiagnostics::displayPluginSessionInfo);
    EXPECT_FALSE(drewRect(0, 0, 220, 92));
}

TEST_F(DiagnosticsTest, WithoutTheStoredSwitchNoKeyDoesAnything)
{
    // Absent, 0, 999 (reads as absent) and text that is no number.
    for (const char* stored : { (const char*) nullptr, "0", "999", "yes" })
    {
        // A null entry stands for a switch never stored.
        SCOPED_TRACE(stored == nullptr ? "absent" : stored);
        if (stored != nullptr)
            storeDebugInteger("ShowDebugFeatures", stored);
        // One counted block shows that Shift+F8 did not clear the histogram while the switch is
        // off.
        processor.getLoadHistogram().addBlock(0, 1, 256, 48000.0);
        ScopedDebugCapture debug;
        // All three modifiers cover the F3 dump and the Shift forms of F7 and F8.
        const int allModifiers = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier | juce::ModifierKeys::commandModifier;
        for (int key : { KeyPress::F1Key, KeyPress::F2Key, KeyPress::F3Key, KeyPress::F4Key, KeyPress::F6Key, KeyPress::F7Key, KeyPress::F8Key })
        {
            press(key);
            press(key, allModifiers);
        }
        EXPECT_EQ(TaJuceDiagnostics::displayComponentUnderMouse, 0);
        EXPECT_FALSE(TaJuceDiagnostics::displayGridToggles);
        EXPECT_FALSE(TaJuceDiagnostics::displayPluginSessionInfo);
        EXPECT_EQ(TaJuceDiagnostics::displayPerformanceInformation, 0);
        EXPECT_FALSE(editor->m_bShowReferenceImage);
        // Neither an F3 tree dump nor the F6 parameter XML was written.
        EXPECT_EQ(debug.text(), "");
        EXPECT_GT(processor.getLoadHistogram().getCount(0), 0);
    }
}

TEST_F(DiagnosticsTest, OverlaysSwitchedOnKeepDrawingWhenTheSwitchGoesOff)
{
    storeDebugInteger("ShowDebugFeatures", "1");
    press(KeyPress::F4Key);
    // With the switch now off, the second F4 is ignored, so the block stays on.
    storeDebugInteger("ShowDebugFeatures", "0");
    press(KeyPress::F4Key);
    frame();
    EXPECT_TRUE(drewRect(0, 0, 220, 92));
}

TEST_F(DiagnosticsTest, F1CyclesThroughOutlinesWithTextsOutlinesAloneAndOff)
{
    storeDebugInteger("ShowDebugFeatures", "1");
    editor->setVisible(true); // the mouse-over chain starts at a visible component
    TaOglChildComponent child("child");
    child.setBounds(20, 30, 40, 50);
    editor->addAndMakeVisible(&child);
    // (25,35) lies inside child, which spans 20..60 × 30..80.
    input.setMouse(25, 35);

    press(KeyPress::F1Key);
    ASSERT_EQ(TaJuceDiagnostics::displayComponentUnderMouse, 1);
    auto texts = frame();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].text, "Mouse: (25, 35)");
    EXPECT_TRUE(hasText(texts, "Mouse Over:"));
    EXPECT_TRUE(hasText(texts, "Components directly under the mouse:"));
    EXPECT_TRUE(hasText(texts, "  child[no editor]") || hasText(texts, "  child (0x"));
    // The top edge of child's outline is a 1-pixel rect from (20,30) to (60,31).
    EXPECT_TRUE(drewRect(20, 30, 60, 31)); // the child's outline, top edge
    // The text box is 320 wide and 12 pixels per line plus 20 high.
    EXPECT_TRUE(drewRect(0, 0, 320, 12 * (int) texts.size() + 20));

    press(KeyPress::F1Key);
    ASSERT_EQ(TaJuceDiagnostics::displayComponentUnderMouse, 2);
    EXPECT_TRUE(frame().empty());
    EXPECT_TRUE(drewRect(20, 30, 60, 31));

    press(KeyPress::F1Key);
    EXPECT_EQ(TaJuceDiagnostics::displayComponentUnderMouse, 0);
    // press ends with the release frame, so this checks that no outline was drawn once the state
    // is 0.
    EXPECT_FALSE(drewRect(20, 30, 60, 31));
}

TEST_F(DiagnosticsTest, F2TogglesTheGridList)
{
    storeDebugInteger("ShowDebugFeatures", "1");
    press(KeyPress::F2Key);
    EXPECT_TRUE(TaJuceDiagnostics::displayGridToggles);
    frame();
    EXPECT_TRUE(drewRect(400 - 220, 0, 400, 20)); // no grids: the empty list's box
    press(KeyPress::F2Key);
    EXPECT_FALSE(TaJuceDiagnostics::displayGridToggles);
    EXPECT_FALSE(drewRect(400 - 220, 0, 400, 20));
}

TEST_F(DiagnosticsTest, F3DumpsTheTreeOncePerPressAndOnlyWithAllThreeModifiers)
{
    storeDebugInteger("ShowDebugFeatures", "1");
    input.setMouse(7, 8);
    const int shift = juce::ModifierKeys::shiftModifier, alt = juce::ModifierKeys::altModifier,
              command = juce::ModifierKeys::commandModifier;
    // None of these modifier sets, including none at all, may dump the tree.
    for (int partial : { 0, shift | alt, shift | command, alt | command })
    {
        ScopedDebugCapture debug;
        press(KeyPress::F3Key, partial);
        EXPECT_EQ(debug.text(), "") << partial;
    }

    ScopedDebugCapture debug;
    press(KeyPress::F3Key, shift | alt | command);
    const auto text = juce::String(debug.text());
    EXPECT_TRUE(text.startsWith("Mouse coordinates: (7,8)")) << text;
    // The editor was never made visible and has no name, so the root line reads "[no
    // name]<invisible>" at its 400 × 300 size.
    EXPECT_TRUE(text.contains("\n [no name]<invisible> [0,0]-[400,300], local (0,0,400,300)")) << text;
    EXPECT_TRUE(text.contains("\n      +-- Base OpenGL Component [0,0]-[400,300], local (0,0,400,300)")) << text;
    // Three held frames still give a single dump.
    EXPECT_EQ(text.indexOf("Mouse coordinates"), text.lastIndexOf("Mouse coordinates"));
}

TEST_F(DiagnosticsTest, F6WritesTheParametersInThePresetFileLayout)
{
    storeDebugInteger("ShowDebugFeatures", "1");
    // A known value gives one attribute that can be checked exactly below.
    processor.setParam(CorvaneParam::DelayAmountL, 0.25f, false, false);
    ScopedDebugCapture debug;
    press(KeyPress::F6Key);

    const juce::String text(debug.text());
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    const auto xml = juce::parseXML(text);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "TAVIKAudioPreset");
    // Exactly three attributes, in this order.
    ASSERT_EQ(xml->getNumAttributes(), 3);
    EXPECT_EQ(xml->getAttributeName(0), "RegistryPath");
    EXPECT_EQ(xml->getAttributeName(1), "Version");
    EXPECT_EQ(xml->getAttributeName(2), "FileVersion");
    EXPECT_EQ(xml->getStringAttribute("Version"), getPluginVersionString());
    EXPECT_EQ(xml->getIntAttribute("FileVersion"), processor.getParamMapVersion());
    EXPECT_EQ(xml->getNumChildElements(), 1);
    const auto* params = xml->getChildByName("Parameters");
    ASSERT_NE(params, nullptr);
    // Only parameters that affect presets are written, so their count must equal the attribute
    // count.
    int expected = 0;
    for (int i = 0; i < processor.getNumParameters(); ++i)
        if (processor.isParameterThatAffectsPresets(i))
        {
            ++expected;
            EXPECT_DOUBLE_EQ(params->getDoubleAttribute(processor.getParameterIdName(i), -1.0), processor.getParam(i).value) << i;
        }
    EXPECT_EQ(params->getNumAttributes(), expected);
    EXPECT_DOUBLE_EQ(params->getDoubleAttribute(processor.getParameterIdName(CorvaneParam::DelayAmountL)), 0.25);
}

TEST_F(DiagnosticsTest, F8CyclesTheHistogramAndShiftClearsItWhileAudioRuns)
{
    storeDebugInteger("ShowDebugFeatures", "1");
    press(KeyPress::F8Key, juce::ModifierKeys::shiftModifier); // nothing shown: switches on instead
    EXPECT_EQ(TaJuceDiagnostics::displayPerformanceInformation, 1);

    std::atomic<bool> stop { false };
    std::atomic<juce::int64> blocks { 0 };
    // Feeds blocks at about one per millisecond, counting each one so the clear can be bounded
    // below.
    std::thread audio([&] {
        const TaJuceProcessorBase::AudioThreadScope scope;
        juce::AudioBuffer<float> buffer(processor.getTotalNumOutputChannels(), 256);
        juce::MidiBuffer midi;
        while (! stop)
        {
            buffer.clear();
            processor.processBlock(buffer, midi);
            ++blocks;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    auto total = [&] {
        juce::int64 sum = 0;
        for (int i = 0; i < TaJuceLoadHistogram::numBuckets; ++i)
            sum += processor.getLoadHistogram().getCount(i);
        return sum;
    };
    // Waits until at least 300 blocks are in the histogram, so a clear is plain to see.
    while (total() < 300)
        std::this_thread::yield();
    // Blocks finished before the press cannot count after a clear made during it.
    const auto blocksBeforePress = blocks.load();
    press(KeyPress::F8Key, juce::ModifierKeys::shiftModifier);
    const auto afterClear = total();
    const auto blocksSincePress = blocks.load() - blocksBeforePress;
    stop = true;
    audio.join();
    // Cleared during the press: only the blocks since then count (one more
    // may be counted but not yet finished), however long a busy machine took.
    EXPECT_LE(afterClear, blocksSincePress + 1);
    EXPECT_EQ(TaJuceDiagnostics::displayPerformanceInformation, 1); // the form stays

    // Without Shift, F8 steps the form 1 → 2 → 0.
    press(KeyPress::F8Key);
    EXPECT_EQ(TaJuceDiagnostics::displayPerformanceInformation, 2);
    press(KeyPress::F8Key);
    EXPECT_EQ(TaJuceDiagnostics::displayPerformanceInformation, 0);
}

TEST_F(DiagnosticsTest, F7StepsThroughTheUsersReferenceImagesOnly)
{
    storeDebugInteger("ShowDebugFeatures", "1");
    const auto folder = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
                            .getChildFile("TAVIK Audio")
                            .getChildFile(getPluginShortName(processor.getNumChannels()));
    ASSERT_TRUE(folder.getChildFile("sub").createDirectory());
    juce::Image image(juce::Image::ARGB, 12, 9, true);
    juce::PNGImageFormat png;
    // One image in the folder and one in a subfolder: two images in all.
    for (auto file : { folder.getChildFile("a.png"), folder.getChildFile("sub/b.png") })
    {
        juce::FileOutputStream out(file);
        ASSERT_TRUE(png.writeImageToStream(image, out));
    }
    // A link to an image elsewhere is not followed.
    const auto outside = home.getFolder().getChildFile("elsewhere.png");
    ASSERT_TRUE(folder.getParentDirectory().getChildFile("x").createDirectory());
    {
        juce::FileOutputStream out(outside);
        ASSERT_TRUE(png.writeImageToStream(image, out));
    }
    // link.png in the folder points to an image outside it.
    ASSERT_TRUE(outside.createSymbolicLink(folder.getChildFile("link.png"), true));

    juce::Array<juce::File> seen;
    // Two forward presses show two different files, neither of them the link.
    for (int i = 0; i < 2; ++i)
    {
        press(KeyPress::F7Key);
        ASSERT_TRUE(editor->m_bShowReferenceImage);
        ASSERT_NE(editor->m_referenceTexture, nullptr);
        EXPECT_EQ(editor->m_referenceImage.getWidth(), 12);
        seen.add(editor->m_referenceImageFile);
    }
    EXPECT_NE(seen[0], seen[1]);
    for (const auto& f : seen)
        EXPECT_TRUE(f.isAChildOf(folder) && ! f.isSymbolicLink()) << f.getFullPathName();

    // A third forward press switches the image off and releases its texture.
    press(KeyPress::F7Key); // past the last
    EXPECT_FALSE(editor->m_bShowReferenceImage);
    EXPECT_EQ(editor->m_referenceTexture, nullptr);
    EXPECT_EQ(editor->m_referenceImageFile, juce::File());

    // Shift steps backwards, and from no image it starts at the last.
    press(KeyPress::F7Key, juce::ModifierKeys::shiftModifier); // from nothing: the last
    EXPECT_EQ(editor->m_referenceImageFile, seen[1]);
    press(KeyPress::F7Key, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ(editor->m_referenceImageFile, seen[0]);
    press(KeyPress::F7Key, juce::ModifierKeys::shiftModifier); // before the first
    EXPECT_FALSE(editor->m_bShowReferenceImage);

    // With the folder gone, a press finds nothing to show.
    folder.deleteRecursively();
    press(KeyPress::F7Key); // no folder
    EXPECT_FALSE(editor->m_bShowReferenceImage);
}

TEST_F(DiagnosticsTest, TheProfilingBandFitsTheWindow)
{
    processor.getProfiler().setEnabled(true);
    // The GUI row's bar is drawn from this last duration of 8 ms.
    processor.getProfiler().getItem(TaJuceProfiler::itemEditorRender).m_dLastDuration = 8.0;

    // Normal window: a 20-pixel band with a GUI row and a PROC row of 10 each.
    auto texts = frame();
    EXPECT_TRUE(drewRect(0, 280, 400, 300));
    ASSERT_TRUE(hasText(texts, "GUI:"));
    ASSERT_TRUE(hasText(texts, "PROC:"));
    // Labels take the left 40 pixels, with the 10-pixel GUI row above the PROC row.
    EXPECT_EQ(areaOf(texts, "GUI:"), juce::Rectangle<int>(0, 280, 40, 10));
    EXPECT_EQ(areaOf(texts, "PROC:"), juce::Rectangle<int>(0, 290, 40, 10));
    // The GUI graph: 360 px for 32 ms is 11 px per ms; the yellow bar is 8 ms long.
    EXPECT_TRUE(drewRect(40, 288, 40 + 88, 290));
    EXPECT_TRUE(hasText(texts, "Transport time: "));
    EXPECT_TRUE(hasText(texts, "Plug-in checksum: "));
    EXPECT_TRUE(hasText(texts, "Input config: "));
    EXPECT_TRUE(hasText(texts, "Output config: "));

    // A 10-pixel window: the GUI row takes the whole band; PROC has no height.
    editor->setSize(400, 10);
    texts = frame();
    EXPECT_TRUE(drewRect(0, 0, 400, 10));
    EXPECT_EQ(areaOf(texts, "GUI:"), juce::Rectangle<int>(0, 0, 40, 10));
    EXPECT_EQ(areaOf(texts, "PROC:").getHeight(), 0);
}

TEST_F(DiagnosticsTest, GraphTicksFollowTheScale)
{
    TaJuceProfilerItem item;
    item.m_dLastDuration = 2.0;
    // The bar ends at 2 ms and the maximum mark stands at 3 ms.
    item.m_dMaximumDuration = 3.0;
    struct Case
    {
        int width, msSpan;
        size_t ticks;  // then the bar's end and the maximum mark's x
        int barEnd, maxX;
    };
    // 1 px per ms or more: a tick per ms; 5 ms ticks; 10 ms ticks; too narrow: nothing.
    for (const auto& c : { Case { 100, 10, 10, 20, 30 }, Case { 100, 400, 100, 0, 0 }, Case { 100, 900, 100, 0, 0 }, Case { 5, 100, 0, 0, 0 } })
    {
        SCOPED_TRACE(std::to_string(c.width) + " px / " + std::to_string(c.msSpan) + " ms");
        gl.calls.clear();
        TaJuceDiagnostics::drawGraph(&editor->m_oglComponent, { 0, 0, c.width, 10 }, c.msSpan, 0.0f, item);
        const auto rects = gl.named("rect ");
        if (c.ticks == 0)
        {
            EXPECT_TRUE(rects.empty());
            continue;
        }
        // The ticks come first, then the bar, then the maximum mark.
        ASSERT_EQ(rects.size(), c.ticks + 2);
        if (c.barEnd > 0)
        {
            EXPECT_EQ(rects[c.ticks], "rect 0 8 " + std::to_string(c.barEnd) + " 10");
            // The mark is 1 pixel wide and spans y 7..10; the bar spans 8..10.
            EXPECT_EQ(rects[c.ticks + 1], "rect " + std::to_string(c.maxX) + " 7 " + std::to_string(c.maxX + 1) + " 10");
        }
    }
    // Ticks every ms at 10 px: full height at 0 and 10, 3/4 at 5, half elsewhere.
    gl.calls.clear();
    // 200 px over 20 ms is 10 px per ms.
    TaJuceDiagnostics::drawGraph(&editor->m_oglComponent, { 0, 0, 200, 8 }, 20, 0.0f, item);
    const auto rects = gl.named("rect ");
    EXPECT_EQ(rects[0], "rect 0 0 1 8");
    EXPECT_EQ(rects[1], "rect 10 4 11 8");
    // rects[5] is the 5 ms tick at x = 50, 3/4 high: 2..8 of 8.
    EXPECT_EQ(rects[5], "rect 50 2 51 8");
}

TEST_F(DiagnosticsTest, HistogramSummaryFindsModalMeanAndScale)
{
    int n[TaJuceLoadHistogram::numBuckets] = {};
    auto s = TaJuceDiagnostics::summariseHistogram(n, TaJuceLoadHistogram::numBuckets, false);
    EXPECT_EQ(s.total, 0);
    EXPECT_EQ(s.modal, 0);
    EXPECT_EQ(s.top, 100);

    n[3] = 80; // never above 100: modal stays 0, the top 100
    n[7] = 20;
    // Mean (3 × 80 + 7 × 20) / 100 = 380 / 100, which is 3 in integer division.
    s = TaJuceDiagnostics::summariseHistogram(n, TaJuceLoadHistogram::numBuckets, false);
    EXPECT_EQ(s.modal, 0);
    EXPECT_EQ(s.top, 100);
    EXPECT_EQ(s.mean, (3 * 80 + 7 * 20) / 100);

    n[10] = 150;
    n[40] = 5000;
    n[120] = 400;
    s = TaJuceDiagnostics::summariseHistogram(n, TaJuceLoadHistogram::numBuckets, false);
    EXPECT_EQ(s.modal, 40);
    EXPECT_EQ(s.top, 5000);
    // The largest other bucket is 400 at bucket 120, which beats 150.
    s = TaJuceDiagnostics::summariseHistogram(n, TaJuceLoadHistogram::numBuckets, true);
    EXPECT_EQ(s.top, 400); // the linear form scales to the largest other bucket
}

TEST_F(DiagnosticsTest, TheHistogramOverlayDrawsBarsRulesAndLegend)
{
    storeDebugInteger("ShowDebugFeatures", "1");
    auto& histogram = processor.getLoadHistogram();
    // 300 blocks at 0 % load, 100 at 150 %.
    for (int i = 0; i < 300; ++i)
        histogram.addBlock(0, 0, 256, 48000.0);
    // A block lasts 256 / 48000 s; 1.505 times that in ticks lands in bucket 150 without rounding
    // down to 149.
    const auto ticks150 = (juce::int64) (juce::Time::getHighResolutionTicksPerSecond() * (256.0 / 48000.0) * 1.505);
    for (int i = 0; i < 100; ++i)
        histogram.addBlock(0, ticks150, 256, 48000.0);
    ASSERT_EQ(histogram.getCount(150), 100);

    press(KeyPress::F8Key);
    auto texts = frame();
    // 300 of 400 blocks sit in bucket 0, so the modal range reads "0 - 75.0%"; (150 × 100) / 400 =
    // 37 is the mean.
    ASSERT_TRUE(hasText(texts, "Green=modal average(0 - 75.0%), Blue=mean average (37), Red=over 100%"));
    // The modal bar (bucket 0) is green and runs to the axis top in the linear form: A = 240.
    bool green = false;
    // Looks for a line primitive from (30,270) up to (30,30): the 240-pixel axis the modal bar
    // fills.
    for (size_t i = 0; i + 3 < gl.calls.size(); ++i)
        if (gl.calls[i] == "begin 1" && gl.calls[i + 1] == "vertex 30 270" && gl.calls[i + 2] == "vertex 30 30")
            green = true;
    EXPECT_TRUE(green);

    // The second press switches to the logarithmic form.
    press(KeyPress::F8Key); // logarithmic: rules at 1000, 100, 10, 1
    texts = frame();
    for (const char* label : { "1000", "100", "10", "1" })
        EXPECT_TRUE(hasText(texts, label)) << label;
}

TEST_F(DiagnosticsTest, EveryEditorGetsTheDriverStringsAndTheWarningIsPosted)
{
    // An old version string that the pass takes as incompatible.
    input.setDriver("1.4 Old Driver", "GL_ARB_multitexture");
    CapturingLogger log;
    frame();
    EXPECT_EQ(editor->m_strOpenGLVersion, "1.4 Old Driver");
    EXPECT_EQ(editor->m_strOpenGLVendor, "Test Vendor");
    EXPECT_EQ(editor->m_strOpenGLRenderer, "Test Renderer");
    // Not shown from the pass itself: the message thread shows it later.
    EXPECT_EQ(log.countLinesContaining({ "OpenGL incompatibility detected" }), 0);
    EXPECT_TRUE(TaJuceDiagnostics::s_bHasCheckedOpenGLCompatibility);

    // The check has already run for the process, yet a later editor still gets the strings.
    DiagnosticsTestEditor second(&processor, 100, 100);
    second.m_oglComponent.setOglFunctions(&gl);
    second.postRenderCallbackOuter();
    EXPECT_EQ(second.m_strOpenGLRenderer, "Test Renderer");
}

TEST_F(DiagnosticsTest, F9BreathesTheWindowOnlyWithBothSwitches)
{
    input.setKey(KeyPress::F9Key, true);
    storeDebugInteger("F9ScalesWindow", "1");
    // F9 with only F9ScalesWindow set does nothing.
    editor->timerCallback();
    EXPECT_EQ(editor->getWidth(), 400); // ShowDebugFeatures absent

    storeDebugInteger("ShowDebugFeatures", "1");
    editor->timerCallback();
    // The first tick with both switches doubles the window to 800 × 600.
    EXPECT_EQ(editor->getBounds(), juce::Rectangle<int>(0, 0, 800, 600));
    // After 90 ticks in all, the sweep is back at about 400 × 300.
    for (int i = 0; i < 89; ++i)
        editor->timerCallback();
    EXPECT_NEAR(editor->getWidth(), 400, 1);
    EXPECT_NEAR(editor->getHeight(), 300, 1);

    input.setKey(KeyPress::F9Key, false);
    // With F9 released, a further tick leaves the size as it is.
    const auto size = editor->getBounds();
    editor->timerCallback();
    EXPECT_EQ(editor->getBounds(), size);
}
} // namespace

// The plug-in window without a display: its fixed layout, the channel
// columns of groups of mono and stereo instances, and what its timer,
// updates and controls do to the group.

#include "product/CorvaneEditor.h"
#include "product/CorvanePalette.h"
#include "support/InProcessSession.h"
#include "support/ScopedNoDisplay.h"
#include "support/SyntheticMouse.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

using namespace CorvaneParam;

namespace
{
// Fixture for a headless editor: members are built in declaration order (no display, JUCE,
// temporary home, session) and torn down in reverse, and TearDown drops the editor before any of
// them goes, so no window outlives the session whose processors it shows.
struct CorvaneEditorTest : ::testing::Test
{
    ScopedNoDisplay noDisplay;
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    InProcessSession session { 48000.0, 1000 };
    // Owned by the fixture; open replaces it, so only one window exists per test at a time.
    std::unique_ptr<CorvaneEditor> editor;

    // One instance per entry, with that many channels (1 or 2).
    void addTracks(std::initializer_list<int> channels)
    {
        // Each entry adds one instance fed six seconds of audio at 48000 Hz (288000 samples), mono
        // for 1 and stereo for 2.
        for (const int c : channels)
            session.addInstance(juce::AudioBuffer<float>(c, 48000 * 6));
    }
    CorvaneProcessor& processor(int i) { return session.getProcessor(i); }
    CorvaneEditor& open(int instance)
    {
        // createEditor is called directly rather than createEditorIfNeeded, so JUCE's
        // active-editor bookkeeping on the processor is left alone; the reset destroys any earlier
        // window before the new one is owned.
        editor.reset(dynamic_cast<CorvaneEditor*>(processor(instance).createEditor()));
        return *editor;
    }
    // Strips are indexed by channel across the whole group, so a stereo instance takes two
    // consecutive indices.
    ChannelControlStrip& strip(int i) { return *editor->m_strips[i]; }
    // The width of column c of the channel columns, as last laid out.
    int column(int c) const { return editor->m_controlsGrid.getCellBounds(c, 0).getWidth(); }
    // Runs the editor's timer work synchronously, so a test sees its effect without a message
    // loop.
    void tick() { editor->timerCallback(); }
    // Destroying the window here, before the fixture's members go, keeps every strip's processor
    // alive while the strips are torn down.
    void TearDown() override { editor.reset(); }
};
} // namespace

TEST_F(CorvaneEditorTest, ANewWindowShowsTheFixedLayoutWithTheSelectorInTheGroupRow)
{
    addTracks({ 1 });
    auto& e = open(0);
    EXPECT_EQ(e.getBounds(), juce::Rectangle<int>(0, 0, 430, 350));

    // Group row: 80 | rename 24 | 6 | selector 86 | 34 | Align 86 | 34 | 80;
    // top bar: 10 | busy 30 | 75 | logo 200 | 75 | "?" 30 | 10.
    struct Case { juce::Component& c; const char* name; juce::Rectangle<int> inEditor; bool visible; };
    // Worked from the widths above: rename starts at 80, the selector at 80 + 24 + 6 = 110, Align
    // at 110 + 86 + 34 = 230; the logo at 10 + 30 + 75 = 115; the "?" cell starts at 390 and its
    // 24-pixel button is centred in it at 393, 4 pixels down in the 32-pixel bar. The controls
    // grid fills the rest: 106 + 244 = 350.
    const Case cases[] = {
        { e.m_mainGrid, "m_mainGrid", { 0, 0, 430, 350 }, true },
        { e.m_utilityGrid, "m_utilityGrid", { 0, 0, 430, 32 }, true },
        { e.m_controlsGrid, "m_controlsGrid", { 0, 106, 430, 244 }, true },
        { e.m_btnTitle, "Title Button", { 393, 4, 24, 24 }, true },
        { e.m_logo, "TAVIK Corvane Logo", { 115, 0, 200, 32 }, true },
        { e.m_btnRenameGroup, "Rename Group Button", { 80, 62, 24, 24 }, true },
        { e.m_selGroup, "Drop-down Group Selector", { 110, 62, 86, 24 }, true },
        { e.m_btnAlign, "Align button", { 230, 62, 86, 24 }, true },
        { e.m_btnCancel, "Cancel Button", {}, false },
        { e.m_btnControlsFader, "Controls Fader", { 0, 32, 430, 350 }, false },
        { e.m_overlay, "Overlay Pop-up", { 0, 0, 430, 350 }, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.c.getName(), c.name);
        EXPECT_EQ(c.c.isVisible(), c.visible) << c.name;
        // Hidden components are checked only when an area is expected, so Cancel, empty until a
        // capture starts, is skipped while the fader and overlay are still laid out though hidden.
        if (c.visible || ! c.inEditor.isEmpty())
        {
            // getLocalArea maps each component's own bounds into the editor's coordinates, so the
            // expected rectangles hold whatever grid nests the component.
            EXPECT_EQ(e.getLocalArea(&c.c, c.c.getLocalBounds()), c.inEditor) << c.name;
        }
    }
    // Column 3, row 2 of the main grid is the selector cell that rename mode later swaps.
    EXPECT_EQ(e.m_mainGrid.getCellComponent(3, 2), &e.m_selGroup);
    // The name field stays outside the component tree until rename mode puts it in the selector's
    // cell.
    EXPECT_EQ(e.m_txtGroupName.getParentComponent(), nullptr);
    EXPECT_EQ(e.m_btnAlign.getText(TaJuceControlWithHelpers::eImageOff), "Align");
    EXPECT_EQ(e.m_btnAlign.m_nParamIndex, CalculateAlignment);
    EXPECT_EQ(e.m_btnCancel.m_nParamIndex, CancelAlignment);
    EXPECT_EQ(e.m_btnTitle.m_nParamIndex, ShowBaseMenu);
    EXPECT_EQ(e.m_selGroup.m_nParamIndex, MyGroupID);
    // Opening the window runs one update that builds the columns and takes the processor's rebuild
    // request.
    EXPECT_FALSE(processor(0).getDrawControlGrid()) << "the first update built the columns";
    EXPECT_EQ(e.m_strips.size(), 1);
}

TEST_F(CorvaneEditorTest, TheQuestionMarkOpensTheMenuInTheWindow)
{
    addTracks({ 1 });
    auto& e = open(0);
    ASSERT_FALSE(e.m_menu.isActive());
    syntheticClick(e.m_btnTitle);
    // The click only sets the ShowBaseMenu parameter; the menu itself opens on the next timer
    // tick.
    EXPECT_EQ(processor(0).getParam(ShowBaseMenu).value, 1.0f);
    tick();
    EXPECT_TRUE(e.m_menu.isActive());
}

TEST_F(CorvaneEditorTest, ColumnsShareTheWidthAndTheWindowGrowsAboveFourChannels)
{
    // Each row adds mono instances up to `channels`; the gaps are the
    // weighted columns (margins, the gap after the headings, gaps after strips).
    struct Case { int channels, window, colW, gapMin, gapMax; };
    // Fixed columns are n + 2 (headings plus one per strip plus Bypass All) and gaps n + 3. For 1
    // channel: 3 × 90 + 4 × 40 = 430; for 3: 5 × 70 = 350 leaves 80 over six gaps, hence 13 or 14;
    // from 4 on columns stay 60 and gaps 10, so 5 gives 7 × 60 + 8 × 10 = 500 and 16 gives 1270.
    // The last row shrinks back from 16 to 4 and the window returns to 430.
    const Case cases[] = {
        { 1, 430, 90, 40, 40 }, { 2, 430, 80, 22, 22 }, { 3, 430, 70, 13, 14 }, { 4, 430, 60, 10, 10 },
        { 5, 500, 60, 10, 10 }, { 8, 710, 60, 10, 10 }, { 16, 1270, 60, 10, 10 }, { 4, 430, 60, 10, 10 },
    };
    addTracks({ 1 });
    open(0);
    for (const auto& c : cases)
    {
        // Instances are added or removed from the end until the group holds exactly the case's
        // channel count.
        while (session.getNumInstances() < c.channels)
            addTracks({ 1 });
        while (session.getNumInstances() > c.channels)
            session.removeInstance(session.getNumInstances() - 1);
        // Called directly, the update rebuilds the strips and columns for the changed group.
        editor->updateGui();
        ASSERT_EQ(editor->m_strips.size(), c.channels);
        EXPECT_EQ(editor->getWidth(), c.window) << c.channels;
        EXPECT_EQ(editor->getHeight(), 350);
        const int n = c.channels;
        const auto& grid = editor->m_controlsGrid;
        ASSERT_EQ(grid.getColumnCount(), 2 * n + 5);
        int total = 0;
        for (int col = 0; col < grid.getColumnCount(); ++col)
        {
            total += grid.getColumnWidth(col);
            // Odd columns from 3 to 2n + 3 hold the strips and Bypass All; column 1 holds the
            // headings; every even column and the last one are gaps.
            const bool fixed = col == 1 || (col >= 3 && col <= 2 * n + 3 && col % 2 == 1);
            if (fixed)
                EXPECT_EQ(column(col), c.colW) << c.channels << " column " << col;
            else
            {
                EXPECT_GE(column(col), c.gapMin) << c.channels << " column " << col;
                EXPECT_LE(column(col), c.gapMax) << c.channels << " column " << col;
            }
        }
        // The columns together must fill the window exactly, with no leftover pixel from the
        // rounded gaps.
        EXPECT_EQ(total, c.window) << c.channels;
        // Bypass All sits in row 1 of the last fixed column and keeps 50 by 35 pixels however wide
        // that column is.
        EXPECT_EQ(grid.getCellComponent(2 * n + 3, 1), &editor->m_btnBypassAll);
        EXPECT_EQ(editor->m_btnBypassAll.getBounds().getWidth(), 50);
        EXPECT_EQ(editor->m_btnBypassAll.getBounds().getHeight(), 35);
    }
}

TEST_F(CorvaneEditorTest, AStereoInstanceGivesTwoLinkedColumns)
{
    addTracks({ 2, 1 });
    open(0);
    ASSERT_EQ(editor->m_strips.size(), 3);
    const auto& grid = editor->m_controlsGrid;
    // Strips sit in columns 3, 5 and 7; the stereo pair is 10 pixels apart.
    EXPECT_EQ(column(3), 70);
    EXPECT_EQ(column(5), 70);
    EXPECT_EQ(grid.getCellBounds(5, 0).getX() - grid.getCellBounds(3, 0).getRight(), 10);
    EXPECT_GT(column(6), 10);
    for (const int row : { 1, 2 })
    {
        auto* link = dynamic_cast<CorvaneLabel*>(grid.getCellComponent(4, row));
        ASSERT_NE(link, nullptr) << row;
        EXPECT_EQ(link->getText(TaJuceControlWithHelpers::eImageOff), "-");
    }
    // Only channels of one instance are linked; nothing stands between separate instances.
    EXPECT_EQ(grid.getCellComponent(6, 1), nullptr);

    const juce::String own = processor(0).getTrackName(), other = processor(1).getTrackName();
    struct Case { CorvaneProcessor* owner; int channel; juce::String name; juce::Colour colour; TaJuceObserverLevelMeter* meter; };
    // Stereo channels are named with [L] and [R] suffixes; the window's own instance is drawn in
    // onCol and other instances in textColDarker, each strip watching its own channel's meter.
    const Case cases[] = {
        { &processor(0), 0, own + "[L]", onCol, processor(0).getLevelMeter(0) },
        { &processor(0), 1, own + "[R]", onCol, processor(0).getLevelMeter(1) },
        { &processor(1), 0, other, textColDarker, processor(1).getLevelMeter(0) },
    };
    for (int i = 0; i < 3; ++i)
    {
        const auto& c = cases[i];
        EXPECT_EQ(strip(i).m_owner, c.owner) << i;
        EXPECT_EQ(strip(i).m_nChannel, c.channel) << i;
        EXPECT_EQ(strip(i).m_txtName.getText(), c.name) << i;
        EXPECT_EQ(strip(i).m_txtName.m_colFieldText, c.colour) << i;
        EXPECT_EQ(strip(i).m_audioIcon.getSource().get(), c.meter) << i;
    }
    // The first channel of the first instance holds the reference.
    EXPECT_EQ(strip(0).m_btnReference.getValue(), 1.0f);
    // The strip holding the reference is read-only, so it can't be switched off; the reference
    // moves only by pressing another strip.
    EXPECT_TRUE(strip(0).m_btnReference.m_bReadOnly.load());
    EXPECT_EQ(strip(1).m_btnReference.getValue(), 0.0f);
    EXPECT_FALSE(strip(1).m_btnReference.m_bReadOnly.load());
}

TEST_F(CorvaneEditorTest, ARefreshAfterMembersSwappedRebuildsInsteadOfWritingAnotherTracksValues)
{
    // A and B in group 0, C in group 1 with its polarity inverted and a delay.
    addTracks({ 1, 1, 1 });
    session.setGroup(2, 1);
    processor(2).setParam(PolarityL, 1.0f, true, false);
    processor(2).setParam(DelayAmountL, 0.01f, true, false);
    open(0);
    ASSERT_EQ(editor->m_strips.size(), 2);
    ASSERT_EQ(strip(1).m_owner, &processor(1));

    // B and C swap groups: still two channels, but the second is C's now.
    session.setGroup(1, 1);
    session.setGroup(2, 0);
    // Only the refresh reaches this window (its rebuild request was taken).
    processor(0).setDrawControlGrid(false);
    processor(0).setUpdateControlGrid(true);
    editor->updateGui();

    ASSERT_EQ(editor->m_strips.size(), 2);
    EXPECT_EQ(strip(1).m_owner, &processor(2));
    EXPECT_EQ(strip(1).m_btnPolarity.getValue(), 1.0f);
    EXPECT_FLOAT_EQ(strip(1).m_dragDelay.getValue(), 0.01f);
    EXPECT_EQ(processor(1).getParam(PolarityL).value, 0.0f) << "B took C's polarity";
    EXPECT_EQ(processor(1).getParam(DelayAmountL).value, 0.0f);
    // Both flags end cleared, so the next update does no further work.
    EXPECT_FALSE(processor(0).getUpdateControlGrid());
    EXPECT_FALSE(processor(0).getDrawControlGrid());
}

TEST_F(CorvaneEditorTest, TheCaptureCoverFollowsTheCaptureStateEvenWithoutAChangedMark)
{
    addTracks({ 1 });
    auto& e = open(0);
    const auto alignOnScreen = [&] { return e.getLocalArea(&e.m_btnAlign, e.m_btnAlign.getLocalBounds()); };
    const auto alignInRow = alignOnScreen();
    auto& slot = processor(0).getParam(CalculateAlignment);

    // By a tick alone, or by a GUI update after the mark was cleared elsewhere.
    for (const bool byUpdate : { false, true })
        for (const bool capturing : { true, false })
        {
            slot.value = capturing ? 1.0f : 0.0f;
            // Clearing the changed mark makes the editor act on the capture value itself, by tick
            // or by update alike.
            slot.changed = false;
            if (byUpdate)
                e.updateGui();
            else
                tick();
            const auto what = juce::String(byUpdate ? "update, " : "tick, ") + (capturing ? "capturing" : "idle");
            EXPECT_EQ(e.isCaptureCoverShown(), capturing) << what;
            EXPECT_EQ(e.m_btnCancel.isVisible(), capturing) << what;
            // While capturing, Align is moved from the main grid onto the fader cover yet keeps
            // its screen position.
            EXPECT_EQ(e.m_btnAlign.getParentComponent(),
                      capturing ? (juce::Component*) &e.m_btnControlsFader : (juce::Component*) &e.m_mainGrid)
                << what;
            EXPECT_EQ(alignOnScreen(), alignInRow) << what;
            if (capturing)
            {
                // Cancel sits 5 pixels right of Align and is 50 wide: Align spans 230 to 316, so
                // Cancel starts at 321.
                EXPECT_EQ(e.getLocalArea(&e.m_btnCancel, e.m_btnCancel.getLocalBounds()),
                          alignInRow.withX(alignInRow.getRight() + 5).withWidth(50))
                    << what;
            }
        }

    // A window opened while the group captures shows the cover at once.
    editor.reset();
    // The capture is already set when the window opens, so the first update alone must show the
    // cover.
    slot.value = 1.0f;
    EXPECT_TRUE(open(0).isCaptureCoverShown());
    EXPECT_TRUE(editor->m_btnCancel.isVisible());
}

TEST_F(CorvaneEditorTest, TheTimerShowsThePopUpWhileTheGroupHasUncorrelatedTracks)
{
    addTracks({ 1, 1 });
    // The window is the second instance's, while the flag is set through the first, so the pop-up
    // follows the group's state rather than one instance's.
    auto& e = open(1);
    for (const bool found : { true, false, true })
    {
        processor(0).setFoundUncorrelatedOnAll(found);
        tick();
        EXPECT_EQ(e.m_overlay.isVisible(), found);
    }
    syntheticClick(e.m_overlay.m_btnClose);
    // Closing from either window clears the flag on the first instance too.
    EXPECT_FALSE(processor(0).getFoundUncorrelated()) << "closed for the whole group";
    tick();
    EXPECT_FALSE(e.m_overlay.isVisible());
}

TEST(CorvaneEditorAlignCaption, FollowsCaptureAndCalculation)
{
    struct Case { bool capturing; int listenState; int captured; double rate; const char* caption; };
    // While capturing, the caption counts started seconds: captured / rate rounded up, so 48001 at
    // 48000 gives 2 and 110250 at 22050.5 (4.9999) gives 5; 0 samples shows Waiting.... Idle, a
    // listen state of 1 shows Calculating..., otherwise Align whatever was captured.
    const Case cases[] = {
        { true, 0, 0, 48000.0, "Waiting..." },
        { true, 0, 1, 48000.0, "1" },
        { true, 0, 48000, 48000.0, "1" },
        { true, 0, 48001, 48000.0, "2" },
        { true, 0, 240000, 48000.0, "5" },
        { true, 0, 44101, 44100.0, "2" },
        { true, 0, 88200, 88200.0, "1" },
        { true, 0, 88201, 88200.0, "2" },
        { true, 0, 22050, 22050.5, "1" },
        { true, 0, 44101, 22050.5, "2" },   // two whole seconds at the true rate
        { true, 0, 44102, 22050.5, "3" },
        { true, 0, 110250, 22050.5, "5" },
        { true, 1, 100, 48000.0, "1" },     // capturing wins over a calculation
        { false, 1, 0, 48000.0, "Calculating..." },
        { false, 0, 0, 48000.0, "Align" },
        { false, 0, 1000, 48000.0, "Align" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CorvaneEditor::alignCaption(c.capturing, c.listenState, c.captured, c.rate), c.caption)
            << c.captured << " at " << c.rate;
}

TEST_F(CorvaneEditorTest, AlignCountsTheSecondsCapturedWhileTheHostPlays)
{
    addTracks({ 1, 1 });
    auto& e = open(1);
    const auto caption = [&] {
        tick();
        return e.m_btnAlign.getText(TaJuceControlWithHelpers::eImageOff);
    };
    EXPECT_EQ(caption(), "Align");
    // The press goes to the first instance while the window is the second's, so the caption
    // follows group capture.
    session.pressAlign(0);
    EXPECT_EQ(caption(), "Waiting...");
    EXPECT_TRUE(e.isCaptureCoverShown());
    session.play(48000);
    EXPECT_EQ(caption(), "1");
    // 49000 samples at 48000 Hz is just over one second, so the count moves to 2.
    session.play(1000);
    EXPECT_EQ(caption(), "2");
    EXPECT_FALSE(e.m_btnAlign.m_bReadOnly.load()) << "a second press ends the capture";
    session.pressCancel(0);
    EXPECT_EQ(caption(), "Align");
    EXPECT_FALSE(e.isCaptureCoverShown());
}

TEST_F(CorvaneEditorTest, RenameModeSwapsTheSelectorForTheNameField)
{
    addTracks({ 1, 1 });
    auto& e = open(0);
    // The flag on the other instance is cleared first, so its later true shows that leaving rename
    // mode set it.
    processor(1).setUpdateDropdown(false);
    e.m_btnRenameGroup.setValue(1.0f, true);
    EXPECT_EQ(e.m_mainGrid.getCellComponent(3, 2), &e.m_txtGroupName);
    EXPECT_TRUE(e.m_txtGroupName.isVisible());
    EXPECT_FALSE(e.m_selGroup.isVisible());
    EXPECT_EQ(e.m_txtGroupName.getText(), processor(0).getCurrentGroupName());

    e.m_txtGroupName.releaseModalTextEditor("Drums");
    // The name typed in the first instance's window is the group name the second instance reports.
    EXPECT_EQ(processor(1).getCurrentGroupName(), "Drums");

    e.m_btnRenameGroup.setValue(0.0f, true);
    EXPECT_EQ(e.m_mainGrid.getCellComponent(3, 2), &e.m_selGroup);
    EXPECT_TRUE(e.m_selGroup.isVisible());
    EXPECT_FALSE(e.m_txtGroupName.isVisible());
    EXPECT_TRUE(processor(1).getUpdateDropdown()) << "every instance reads the names again";
    tick();
    // After the tick the selector's options are read again and include the new name.
    EXPECT_TRUE(e.m_selGroup.m_arrstrOptions.contains("Drums"));
}

TEST_F(CorvaneEditorTest, BypassAllIsOnExactlyWhenEveryChannelIsBypassed)
{
    addTracks({ 2, 1 });
    auto& e = open(0);
    EXPECT_EQ(e.m_btnBypassAll.getValue(), 0.0f);

    // One click bypasses every channel of every instance in the group, and marks the other
    // instance for a control refresh.
    syntheticClick(e.m_btnBypassAll);
    for (const int index : { BypassL, BypassR })
        EXPECT_EQ(processor(0).getParam(index).value, 1.0f);
    EXPECT_EQ(processor(1).getParam(BypassL).value, 1.0f);
    EXPECT_TRUE(processor(1).getUpdateControlGrid());
    e.updateGui();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(strip(i).m_btnBypass.getValue(), 1.0f) << i;
    EXPECT_EQ(e.m_btnBypassAll.getValue(), 1.0f);

    // One channel back on: Bypass All goes off, and no other channel moves.
    syntheticClick(strip(1).m_btnBypass);
    EXPECT_EQ(processor(0).getParam(BypassR).value, 0.0f);
    e.updateGui();
    EXPECT_EQ(e.m_btnBypassAll.getValue(), 0.0f);
    EXPECT_EQ(processor(0).getParam(BypassL).value, 1.0f);
    EXPECT_EQ(processor(1).getParam(BypassL).value, 1.0f);
}

TEST_F(CorvaneEditorTest, ADelayEditReachesItsParameterOnceAtTheEnd)
{
    addTracks({ 1, 1 });
    open(0);
    auto& delay = strip(1).m_dragDelay;
    // Cleared so that the flag found true after the edit comes from the mouse-up.
    processor(1).setUpdateControlGrid(false);
    const auto centre = delay.getLocalBounds().getCentre();

    delay.mouseDown(syntheticMouseEvent(delay, centre));
    for (int dy = 10; dy <= 50; dy += 10)
    {
        delay.mouseDrag(syntheticDragEvent(delay, centre, centre.translated(0, -dy)));
        // Dragging moves only the control's value; the parameter is untouched until the mouse is
        // released.
        EXPECT_EQ(processor(1).getParam(DelayAmountL).value, 0.0f) << "during the drag, " << dy;
    }
    ASSERT_GT(delay.getValue(), 0.0f);
    delay.mouseUp(syntheticMouseEvent(delay, centre.translated(0, -50)));
    EXPECT_EQ(processor(1).getParam(DelayAmountL).value, delay.getValue());
    EXPECT_TRUE(processor(1).getUpdateControlGrid()) << "the other window follows";
    // Strip 1 belongs to the second instance, so the window's own instance keeps its delay.
    EXPECT_EQ(processor(0).getParam(DelayAmountL).value, 0.0f);

    // Typing starts from the value shown.
    struct Case { float value; const char* text; };
    // The text shows the value scaled by 240000: 480 / 240000 shows "480", and 1.0 shows "240000".
    for (const auto& c : { Case { 0.0f, "0" }, Case { 480.0f / 240000.0f, "480" }, Case { 1.0f, "240000" } })
    {
        delay.setValue(c.value, false);
        EXPECT_EQ(delay.getText(), c.text);
    }
}

TEST_F(CorvaneEditorTest, StripControlsChangeTheirOwnersParameters)
{
    // Strip 0 is the mono instance and strips 1 and 2 are the left and right channels of the
    // stereo one.
    addTracks({ 1, 2 });
    auto& e = open(0);
    ASSERT_EQ(e.m_strips.size(), 3);

    syntheticClick(strip(2).m_btnPolarity);
    // The right channel's strip changes only PolarityR of its owner.
    EXPECT_EQ(processor(1).getParam(PolarityR).value, 1.0f);
    EXPECT_EQ(processor(1).getParam(PolarityL).value, 0.0f);

    syntheticClick(strip(1).m_btnReference);
    // Pressing the stereo instance's left-channel strip sets that instance's reference code to 1,
    // and after the update the reference and its read-only lock move to that strip.
    EXPECT_EQ(processor(1).getReferenceCode(), 1);
    e.updateGui();
    EXPECT_EQ(strip(1).m_btnReference.getValue(), 1.0f);
    EXPECT_TRUE(strip(1).m_btnReference.m_bReadOnly.load());
    EXPECT_EQ(strip(0).m_btnReference.getValue(), 0.0f);

    strip(2).m_txtName.releaseModalTextEditor("Room[R]");
    // The channel suffix is dropped when the name is stored, and the update puts [L] and [R] back
    // on both strips.
    EXPECT_EQ(processor(1).getTrackName(), "Room");
    e.updateGui();
    EXPECT_EQ(strip(1).m_txtName.getText(), "Room[L]");
    EXPECT_EQ(strip(2).m_txtName.getText(), "Room[R]");
}

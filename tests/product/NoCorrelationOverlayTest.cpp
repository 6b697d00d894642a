// The no-correlation pop-up: its text, its layout as the window changes,
// closing it for the whole group, and frames that never wait for the
// registry.

#include "product/CorvaneRegistry.h"
#include "product/OverlayWindow.h"
#include "support/ControlTestFixture.h"
#include "support/SyntheticMouse.h"

#include <future>

namespace
{
// Exact header that makeText puts before any track names; every expected text in these tests is
// this string plus a tail, and with no names the shown text is this string alone.
const juce::String kHeader = "\nNo correlation found between the reference channel and the following track(s). "
                             "These channels have been reset to 0 delay:\n";

// Builds the names Audio 1 to Audio count, with the second one suffixed "[L]" so the list holds a
// name that is not just a number; a count of 0 gives an empty array.
juce::Array<juce::String> trackNames(int count)
{
    juce::Array<juce::String> names;
    for (int i = 1; i <= count; ++i)
        names.add("Audio " + juce::String(i) + (i == 2 ? "[L]" : ""));
    return names;
}

struct OverlayWindowTest : ControlTestFixture
{
    OverlayWindow overlay;

    void SetUp() override
    {
        ControlTestFixture::SetUp();
        // The order matters: the editor is sized first so that getLocalBounds gives the overlay
        // 430x350, and the overlay is added with addChildComponent, which leaves it hidden until
        // showOverlayWindow(true).
        editor.setSize(430, 350);
        overlay.setEditor(&editor);
        overlay.setBounds(editor.getLocalBounds());
        overlay.init();
        editor.addChildComponent(&overlay);
    }
};
} // namespace

TEST(OverlayWindowTextTest, ListsSixTracksThenCountsTheRest)
{
    // makeText lists at most six names, one per line; from seven on it adds "And N others" with N
    // = count - 6 (20 names give 14) and no newline after it.
    struct Case { int names; const char* tail; };
    const Case cases[] = {
        { 0, "" },
        { 1, "Audio 1\n" },
        { 6, "Audio 1\nAudio 2[L]\nAudio 3\nAudio 4\nAudio 5\nAudio 6\n" },
        { 7, "Audio 1\nAudio 2[L]\nAudio 3\nAudio 4\nAudio 5\nAudio 6\nAnd 1 others" },
        { 20, "Audio 1\nAudio 2[L]\nAudio 3\nAudio 4\nAudio 5\nAudio 6\nAnd 14 others" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(OverlayWindow::makeText(trackNames(c.names)), kHeader + c.tail) << c.names;
}

TEST_F(OverlayWindowTest, ThePanelStaysCentredAsTheWindowChanges)
{
    EXPECT_EQ(overlay.getName(), "Overlay Pop-up");
    EXPECT_FALSE(overlay.isVisible());
    // The panel is always 300x200, centred with integer halving: 611 wide gives (611 - 300) / 2 =
    // 155, 351 high gives 75, and a 250x150 window gives -25,-25 rather than clamping to the edge.
    struct Case { int width, height; juce::Rectangle<int> panel; };
    const Case cases[] = {
        { 430, 350, { 65, 75, 300, 200 } },
        { 611, 351, { 155, 75, 300, 200 } },
        { 250, 150, { -25, -25, 300, 200 } },
    };
    for (const auto& c : cases)
    {
        overlay.setSize(c.width, c.height);
        overlay.showOverlayWindow(true);
        EXPECT_TRUE(overlay.isVisible());
        EXPECT_EQ(overlay.m_rectPanel, c.panel) << c.width;
        // m_btnPanel covers exactly m_rectPanel, so presses inside the panel reach that button and
        // not the overlay behind it.
        EXPECT_EQ(overlay.m_btnPanel.getBounds(), c.panel) << c.width;
        // Close's bottom-right corner sits 5 pixels inside the panel's.
        EXPECT_EQ(overlay.m_btnClose.getBounds(),
                  juce::Rectangle<int>(c.panel.getRight() - 48, c.panel.getBottom() - 29, 43, 24))
            << c.width;
    }
    EXPECT_EQ(overlay.getShownText(), kHeader) << "no track names in the processor's list";
    overlay.showOverlayWindow(false);
    EXPECT_FALSE(overlay.isVisible());

    // The Close button is compared by font pointer, so it must use the canvas's own 12-point font
    // object and not a copy.
    EXPECT_EQ(overlay.m_btnClose.getText(TaJuceControlWithHelpers::eImageOff), "Close");
    EXPECT_EQ(overlay.m_btnClose.m_pFont, canvas.m_pFont12.get());
    EXPECT_EQ(overlay.m_btnPanel.m_colOffHover, overlay.m_colPanel);
}

TEST_F(OverlayWindowTest, ClosingInOneWindowClearsTheFlagForTheWholeGroup)
{
    CorvaneProcessor other; // joins the same group
    enum class Press { close, dimmedArea, panel };
    struct Case { Press press; bool closes; const char* what; };
    const Case cases[] = {
        { Press::close, true, "Close" },
        { Press::dimmedArea, true, "the dimmed area" },
        { Press::panel, false, "the panel" },
    };
    for (const auto& c : cases)
    {
        // The flag is set again for every case, so a close in one case does not leave the next one
        // starting cleared.
        processor.setFoundUncorrelatedOnAll(true);
        ASSERT_TRUE(other.getFoundUncorrelated());
        overlay.showOverlayWindow(processor.getFoundUncorrelated());
        switch (c.press)
        {
            case Press::close: syntheticClick(overlay.m_btnClose); break;
            // A click on the overlay component itself stands for a press on the dimmed area around
            // the panel.
            case Press::dimmedArea: syntheticClick(overlay); break;
            case Press::panel: syntheticClick(overlay.m_btnPanel); break;
        }
        // Close and the dimmed area hide the overlay and clear the flag on both processors; a
        // press on the panel changes none of the three.
        EXPECT_EQ(overlay.isVisible(), ! c.closes) << c.what;
        EXPECT_EQ(processor.getFoundUncorrelated(), ! c.closes) << c.what;
        EXPECT_EQ(other.getFoundUncorrelated(), ! c.closes) << c.what;
    }
}

TEST_F(OverlayWindowTest, AFrameNeverWaitsForTheRegistry)
{
    overlay.showOverlayWindow(true);

    // Another thread holds the registry while frames run here.
    std::promise<void> locked, release;
    std::thread holder([&] {
        const juce::ScopedLock sl(CorvaneRegistry::get().instancesLock);
        locked.set_value();
        release.get_future().wait();
    });
    // The frame starts only once the holder reports that it holds instancesLock, so the frame
    // really runs against a held lock.
    locked.get_future().wait();

    // The frame runs on its own thread so that a frame blocked on the lock ends in a timed-out
    // check, not a hung test.
    auto frame = std::async(std::launch::async, [&] {
        overlay.render(0);
        overlay.postChildRender();
    });
    const bool finished = frame.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // Release comes before join on every path, so the holder ends even when the frame is stuck;
    // frame.wait then lets a stuck frame finish before the overlay goes away.
    release.set_value();
    holder.join();
    frame.wait();
    EXPECT_TRUE(finished);
    EXPECT_EQ(overlay.getShownText(), kHeader);
}

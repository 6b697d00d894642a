// The in-window menu in a real window under Xvfb: a click through the X test
// extension opens it, a frame read back shows the dimmed editor, the panel and
// the main screen's buttons, and a click on " Close " closes it again.

#include "framework/gui/TaJuceMenu.h"
#include "product/CorvaneProcessor.h"
#include "support/EditorWindowFixture.h"
#include "support/FrameGrabber.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

namespace
{
constexpr int kWidth = 500, kHeight = 400;
const juce::Colour kBackground((juce::uint8) 0, 0, 128);
const juce::Rectangle<int> kOpenButton(10, 10, 60, 20);

// Fills the canvas with one colour, so the menu's layers are easy to tell.
struct Backdrop : TaOglChildComponent
{
    Backdrop() : TaOglChildComponent("backdrop") {}
    // Render thread.
    void render(int) override { glFillRect(getLocalBounds(), kBackground); }
};

// Colour b drawn with alpha over colour a.
juce::Colour over(juce::Colour a, juce::Colour b)
{
    const float t = b.getFloatAlpha();
    auto mix = [t](juce::uint8 x, juce::uint8 y) { return (juce::uint8) juce::roundToInt(x + (y - x) * t); };
    return juce::Colour(mix(a.getRed(), b.getRed()), mix(a.getGreen(), b.getGreen()), mix(a.getBlue(), b.getBlue()));
}

struct MenuWindowTest : EditorWindowFixture
{
    MenuWindowTest() : EditorWindowFixture(kWidth, kHeight) {}

    TaJuceMenu& menu = editor.m_menu;
    FrameGrabber grabber { editor };
    Backdrop backdrop;
    // The product's menu button: a switch bound to ShowBaseMenu.
    TaJuceButton openButton { "open menu" };
    XTestInput input;

    void SetUp() override
    {
        backdrop.setBounds(0, 0, kWidth, kHeight);
        editor.addAndMakeVisible(&backdrop);
        openButton.setBounds(kOpenButton);
        openButton.setButtonColour(juce::Colours::green, TaJuceButton::eImageAll);
        editor.addAndMakeVisible(&openButton);
        openButton.setHardWiredParam(processor.getPARAM_ShowBaseMenu(), &editor);
        editor.setTopLeftPosition(40, 30);
        editor.addToDesktop(0);
        editor.setVisible(true);
        editor.startGuiUpdateTimer();
    }

    juce::Point<int> onScreen(juce::Point<int> local) { return editor.getScreenPosition() + local; }

    TaJuceButton* findItem(const juce::String& text)
    {
        for (int i = 0; i < menu.getItemsInUse(); ++i)
            if (menu.getItem(i)->getText(TaJuceButton::eImageOff) == text)
                return menu.getItem(i);
        return nullptr;
    }

    void clickItem(const juce::String& text)
    {
        auto* item = findItem(text);
        ASSERT_NE(item, nullptr) << text;
        input.click(onScreen(item->getBounds().getCentre()));
    }
};
} // namespace

TEST_F(MenuWindowTest, ClickOpensTheMainScreenAndCloseClosesIt)
{
    ASSERT_TRUE(input.isAvailable());
    ASSERT_TRUE(grabber.waitFrames(2));
    const auto before = grabber.grab();
    ASSERT_EQ(before.width, kWidth);
    ASSERT_TRUE(coloursNear(before.at(20, 200), kBackground));

    input.click(onScreen(kOpenButton.getCentre()));
    ASSERT_TRUE(FrameGrabber::waitUntil([&] { return menu.isActive(); })) << "the click did not open the menu";
    // Away from every button, so no hover glow changes the colours read.
    input.moveTo(onScreen({ 20, 380 }));
    XTestInput::settle();

    const auto frame = grabber.grab();
    // For a look at the frame: CORVANE_MENU_FRAME=/path/to/file.png
    if (const auto path = juce::SystemStats::getEnvironmentVariable("CORVANE_MENU_FRAME", {}); path.isNotEmpty())
    {
        juce::Image image(juce::Image::RGB, frame.width, frame.height, false);
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                image.setPixelAt(x, y, frame.at(x, y).withAlpha((juce::uint8) 255));
        juce::File file(path);
        file.deleteFile();
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(image, out);
    }
    const auto panel = menu.getPanelBounds();
    EXPECT_EQ(panel, juce::Rectangle<int>(40, 0, 420, 400));
    const auto dimmed = over(kBackground, TaJuceModalBackground::s_colDarken);
    const auto panelColour = over(dimmed, TaJuceModalBackground::s_colBackground);
    EXPECT_TRUE(coloursNear(frame.at(20, 200), dimmed, 3)) << "the editor is dimmed";
    EXPECT_TRUE(coloursNear(frame.at(panel.getX() + 10, 380), panelColour, 3)) << "the panel";

    // Each main-screen button shows its colour where it was laid out, and the
    // title draws text on the panel.
    for (const char* text : { "Credits and Options", "Open manual", "Check for updates", "Provide feedback", " Close " })
    {
        TaJuceButton* item = nullptr;
        for (int i = 0; i < menu.getItemsInUse(); ++i)
            if (menu.getItem(i)->getText(TaJuceButton::eImageOff) == text)
                item = menu.getItem(i);
        ASSERT_NE(item, nullptr) << text;
        EXPECT_TRUE(coloursNear(frame.at(item->getX() + 1, item->getY() + 1),
                                over(panelColour, TaJuceMenu::s_colMenuButtonBackground), 4))
            << text;
    }
    auto* title = menu.getItem(0);
    int brightPixels = 0;
    for (int y = title->getY(); y < title->getBottom(); ++y)
        for (int x = panel.getX(); x < panel.getRight(); ++x)
            brightPixels += frame.at(x, y).getBrightness() > 0.7f ? 1 : 0;
    EXPECT_GT(brightPixels, 50) << "the title's text";

    // Through the credits screen and back by clicks; the menu stays open.
    clickItem("Credits and Options");
    ASSERT_TRUE(FrameGrabber::waitUntil([&] { return findItem("Back") != nullptr; })) << "no credits screen";
    FrameGrabber::waitUntil([] { return false; }, 200);
    EXPECT_TRUE(menu.isActive());
    clickItem("Back");
    ASSERT_TRUE(FrameGrabber::waitUntil([&] { return findItem(" Close ") != nullptr; })) << "not back at the main screen";

    clickItem(" Close ");
    ASSERT_TRUE(FrameGrabber::waitUntil([&] { return ! menu.isActive(); })) << "Close did not close the menu";
    input.moveTo(onScreen({ 20, 380 }));
    const auto after = grabber.grab();
    EXPECT_TRUE(coloursNear(after.at(20, 200), kBackground));
    EXPECT_TRUE(coloursNear(after.at(panel.getX() + 10, 380), kBackground));
}

// The in-window menu without a display: the panel's place, the screens'
// lines as geometry, presses that switch screens, and the update check that
// answers while the menu stays usable.

#include "framework/gui/TaJuceBackgroundDeleter.h"
#include "framework/gui/TaJuceMenu.h"
#include "framework/gui/TaJuceMenuScreens.h"
#include "framework/processor/TaJuceIdentity.h"
#include "framework/processor/TaJucePersistentStorage.h"
#include "framework/processor/TaJuceWebAddress.h"
#include "product/CorvaneProcessor.h"
#include "support/CapturingLogger.h"
#include "support/GuiTestEditor.h"
#include "support/LocalHttpServer.h"
#include "support/ScopedNoDisplay.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

namespace
{
// Options on one line when asked to, as a product may choose.
class MenuTestEditor : public GuiTestEditor
{
public:
    // The override reports a flag that tests switch between screens, to lay out both option
    // layouts.
    MenuTestEditor(TaJuceProcessorBase* processor, int width, int height) : GuiTestEditor(processor, width, height) {}
    bool menuAlignTwoOptionsInOneLine() override { return m_bOptionsInOneLine; }
    bool m_bOptionsInOneLine = false;
};

// A screen whose lines a test chooses.
struct LambdaScreen : TaJuceMenuScreen
{
    LambdaScreen(TaJuceMenu* menu, std::function<void(TaJuceMenu*)> fn) : TaJuceMenuScreen(menu), m_fn(std::move(fn)) {}
    // The screen's lines are whatever the stored function adds when the menu sets the screen up.
    void setupInner(TaJuceMenu* menu) override { m_fn(menu); }
    std::function<void(TaJuceMenu*)> m_fn;
};

// Used as the base of MenuTest and also built on its own, at several sizes, by the panel test. Its
// process starter records the arguments and reports success, so links and the manual never launch
// anything; tests read `started` instead.
struct MenuFixture
{
    ScopedNoDisplay noDisplay;
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    CorvaneProcessor processor;
    std::unique_ptr<MenuTestEditor> editor;
    std::vector<juce::StringArray> started;

    explicit MenuFixture(int width = 500, int height = 400)
    {
        editor = std::make_unique<MenuTestEditor>(&processor, width, height);
        menu().setProcessStarter([this](const juce::StringArray& arguments) {
            started.push_back(arguments);
            return true;
        });
    }

    // A reference into the editor. It must not be used while a case has reset the editor.
    TaJuceMenu& menu() { return editor->m_menu; }

    // Opens the menu the way the product does: through ShowBaseMenu.
    void openByParameter()
    {
        processor.setParam(processor.getPARAM_ShowBaseMenu(), 1.0f, false, false);
        // Setting the parameter alone does not open the menu; the GUI update does.
        editor->updateGui();
    }

    // The texts of the items in use, in order.
    juce::StringArray texts()
    {
        // Only items in use, each by its off-state text.
        juce::StringArray result;
        for (int i = 0; i < menu().getItemsInUse(); ++i)
            result.add(menu().getItem(i)->getText(TaJuceButton::eImageOff));
        return result;
    }

    TaJuceButton* find(const juce::String& text)
    {
        // Returns the first item in use with that text, or null.
        for (int i = 0; i < menu().getItemsInUse(); ++i)
            if (menu().getItem(i)->getText(TaJuceButton::eImageOff) == text)
                return menu().getItem(i);
        return nullptr;
    }

    // A click as the button sends it: edit start, value, edit end; the
    // screen it opens follows from the message loop.
    void press(const juce::String& text)
    {
        auto* item = find(text);
        // ASSERT in a void helper only leaves press; the calling test goes on and fails at its own
        // checks.
        ASSERT_NE(item, nullptr) << text;
        item->editStarted();
        item->setValue(1.0f, true);
        item->editEnded();
        // Taken after the edit has ended, which works because the new screen only comes through
        // the message loop. The loop runs at most 20 × 5 ms = 100 ms. A press that opens no
        // screen, such as a plain line or a switch, waits the whole 100 ms.
        auto* before = menu().getCurrentScreen();
        for (int i = 0; i < 20 && menu().getCurrentScreen() == before; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }

    static bool waitFor(const std::function<bool()>& done)
    {
        // Dispatches for up to 500 × 10 ms, about 5 s, and returns the final check so a late
        // success still counts.
        for (int i = 0; i < 500 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        return done();
    }

    int width(const juce::String& text, int size = 11)
    {
        // Size 11 is the size the button widths in MainScreenLinesAndButtons are checked against:
        // text width + 10.
        return menu().getCanvasFont(size)->getStringWidth(text);
    }
};

// Each TEST_F gets a fresh 500 × 400 editor, processor and home.
struct MenuTest : ::testing::Test, MenuFixture
{
};

TEST(TaJuceMenuPanel, PanelAndLinesSitInTheCanvasOwnCoordinates)
{
    const struct
    {
        int x, y, w, h;
        juce::Rectangle<int> panel;
        int lineWidth;
    } cases[] = {
        { 0, 0, 500, 400, { 40, 0, 420, 400 }, 300 },
        { 300, 200, 500, 400, { 40, 0, 420, 400 }, 300 }, // the editor's place in its parent plays no part
        { 0, 0, 500, 551, { 40, 0, 420, 550 }, 300 },
        { 0, 0, 500, 700, { 40, 75, 420, 550 }, 300 },
        { 0, 0, 250, 300, { -85, 0, 420, 300 }, 250 }, // narrower than a line: lines as wide as the editor
    };
    // The panel is 420 wide, centred, and at most 550 high, also centred. For 500 × 400: x = (500
    // - 420) / 2 = 40, full height. For 700 high: y = (700 - 550) / 2 = 75. For 551 high: (551 -
    // 550) / 2 rounds down to 0. For a 250 wide editor: x = (250 - 420) / 2 = -85. Lines are 300
    // wide, or the editor's width if it is narrower.
    for (const auto& c : cases)
    {
        MenuFixture f(c.w, c.h);
        f.editor->setTopLeftPosition(c.x, c.y);
        f.openByParameter();
        ASSERT_TRUE(f.menu().isActive());
        auto& background = f.menu().getModalBackground();
        EXPECT_EQ(background.m_btnDarken.getBounds(), juce::Rectangle<int>(0, 0, c.w, c.h)) << c.w << "x" << c.h;
        EXPECT_EQ(background.m_btnBackdrop.getBounds(), c.panel) << c.w << "x" << c.h;
        EXPECT_EQ(f.menu().getPanelBounds(), c.panel);
        auto* version = f.find("Version " + getPluginVersionString() + " 64bit");
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->getWidth(), c.lineWidth);
        // Lines are centred on the editor: 500 / 2 - 300 / 2 = 100, and 250 / 2 - 250 / 2 = 0.
        EXPECT_EQ(version->getX(), c.w / 2 - c.lineWidth / 2);
        EXPECT_GE(version->getY(), c.panel.getY() + TaJuceMenu::s_nMenuTopBorder);
    }
}

TEST_F(MenuTest, MainScreenLinesAndButtons)
{
    openByParameter();
    const int lh18 = menu().getCanvasFont(18)->getLineHeight();
    ASSERT_GT(lh18, 0);
    // With an 18-point line height of 20, for example, the first line below the title sits at 15 +
    // 20 + 3 + 10 = 48.
    const int top = 15 + lh18 + 3 + 10; // below the title

    auto* title = menu().getItem(0);
    EXPECT_EQ(title->getText(TaJuceButton::eImageOff), "TAVIK Audio " + getPluginDisplayName(-1));
    EXPECT_EQ(title->getBounds(), juce::Rectangle<int>(0, 15, 500, lh18));
    EXPECT_EQ(title->m_pFont, menu().getCanvasFont(18));
    EXPECT_EQ(title->m_colText[0], TaJuceMenu::s_colMenuTitleText);

    // Plain lines are 16 apart. A gap of 19 comes before the button group and again before " Close
    // ", and buttons are 20 apart.
    const struct
    {
        const char* szText;
        int y;
        bool bButton;
    } lines[] = {
        { "", top, false }, // the version line, checked by text below
        { "Copyright (c) 2023 TAVIK Audio", top + 16, false },
        { "Credits and Options", top + 32 + 19, true },
        { "Open manual", top + 32 + 19 + 20, true },
        { "Check for updates", top + 32 + 19 + 40, true },
        { "Provide feedback", top + 32 + 19 + 60, true },
        { " Close ", top + 32 + 19 + 80 + 19, true },
    };
    ASSERT_EQ(menu().getItemsInUse(), 1 + (int) std::size(lines));
    EXPECT_EQ(menu().getItem(1)->getText(TaJuceButton::eImageOff), "Version " + getPluginVersionString() + " 64bit");
    for (int i = 0; i < (int) std::size(lines); ++i)
    {
        auto* item = menu().getItem(i + 1);
        const juce::String text = i == 0 ? item->getText(TaJuceButton::eImageOff) : juce::String(lines[i].szText);
        EXPECT_EQ(item->getText(TaJuceButton::eImageOff), text);
        // Buttons are as wide as their text plus 10 and 17 high. Plain lines are 300 wide and 13
        // high. All are centred at 250 - w / 2, so a plain line starts at x 100.
        const int w = lines[i].bButton ? width(text) + 10 : 300;
        const int h = lines[i].bButton ? 17 : 13;
        EXPECT_EQ(item->getBounds(), juce::Rectangle<int>(100 + 150 - w / 2, lines[i].y, w, h)) << text;
        EXPECT_EQ(item->m_bMomentary, lines[i].bButton) << text;
        EXPECT_EQ(item->getButtonColour(TaJuceButton::eImageOff),
                  lines[i].bButton ? TaJuceMenu::s_colMenuButtonBackground : juce::Colours::transparentBlack)
            << text;
        EXPECT_TRUE(item->isVisible());
    }
    // Pool items beyond those in use must not show at all.
    for (int i = menu().getItemsInUse(); i < TaJuceMenu::knNumItems; ++i)
        EXPECT_FALSE(menu().getItem(i)->isShowing()) << i;
}

TEST_F(MenuTest, OpensAndClosesByParameterAndResizeReopensAtTheMainScreen)
{
    openByParameter();
    press("Credits and Options");
    ASSERT_TRUE(texts().contains("Credits"));
    // The pressed item comes back as the "Show profiling" switch; no part of
    // the press may reach that switch's parameter, which would close the menu.
    ASSERT_EQ(find("Credits and Options"), nullptr);
    // This update follows the screen switch: the menu must stay open and no gesture may have
    // started on the profiling parameter.
    editor->updateGui();
    EXPECT_TRUE(menu().isActive());
    EXPECT_FALSE(processor.getParam(processor.getPARAM_ShowProfiling()).gestureActive);

    // A resize re-places the panel and starts again at the main screen.
    editor->setSize(600, 700);
    EXPECT_TRUE(menu().isActive());
    // For 600 × 700: x = (600 - 420) / 2 = 90 and y = (700 - 550) / 2 = 75.
    EXPECT_EQ(menu().getPanelBounds(), juce::Rectangle<int>(90, 75, 420, 550));
    EXPECT_TRUE(texts().contains("Check for updates"));

    // " Close " leaves the title alone until the next GUI update closes the menu.
    press(" Close ");
    EXPECT_EQ(texts(), juce::StringArray("TAVIK Audio " + getPluginDisplayName(-1)));
    EXPECT_EQ(processor.getParam(processor.getPARAM_ShowBaseMenu()).value, 0.0f);
    editor->updateGui();
    EXPECT_FALSE(menu().isActive());
    // Once closed, no item is in use, the backdrop is hidden and every pool item is hidden.
    EXPECT_EQ(menu().getItemsInUse(), 0);
    EXPECT_FALSE(menu().getModalBackground().m_btnBackdrop.isVisible());
    for (int i = 0; i < TaJuceMenu::knNumItems; ++i)
        EXPECT_FALSE(menu().getItem(i)->isVisible()) << i;
}

TEST_F(MenuTest, PressesLeadToTheirScreens)
{
    // Port 9 on the loopback address keeps every link built from the web address local. The
    // process starter only records them.
    TaJuceWebAddress::set("http://127.0.0.1:9");
    openByParameter();
    const juce::String mainScreenButton = "Check for updates";

    const struct
    {
        std::vector<const char*> presses;
        const char* szShownAfter; // a text on the screen shown after the presses
        const char* szOpened;     // the start of what was opened, or null
    } cases[] = {
        { { "Credits and Options" }, "Show profiling", nullptr },
        { { "Credits and Options", "Back" }, "Provide feedback", nullptr },
        { { "Credits and Options", "Visit 127.0.0.1" }, "Provide feedback", "http://127.0.0.1:9/hotlink.php?id=Corvane&" },
        { { "Provide feedback" }, "Provide feedback", "http://127.0.0.1:9/feedback/?product=Corvane_1&" },
        { { "Open manual" }, "Ok", nullptr }, // there is no manual on a test machine
        { { "Open manual", "Ok" }, "Provide feedback", nullptr },
        { { "Copyright (c) 2023 TAVIK Audio" }, "Provide feedback", nullptr }, // a plain line opens nothing
    };
    for (const auto& c : cases)
    {
        started.clear();
        // Each case starts from the main screen, whatever the previous case left up.
        editor->m_menu.openStartingScreen();
        for (const auto* text : c.presses)
            press(text);
        EXPECT_TRUE(texts().contains(c.szShownAfter)) << c.presses.back() << ": " << texts().joinIntoString("|");
        if (c.szOpened == nullptr)
            EXPECT_TRUE(started.empty()) << c.presses.back();
        else
        {
            ASSERT_EQ(started.size(), 1u) << c.presses.back();
            // The address is the last argument of the recorded command, so only its start is
            // compared.
            EXPECT_TRUE(started[0][started[0].size() - 1].startsWith(c.szOpened)) << started[0].joinIntoString(" ");
        }
    }

    // The manual's error screen names the path it tried.
    editor->m_menu.openStartingScreen();
    press("Open manual");
    EXPECT_TRUE(texts().joinIntoString(" ").contains("I'm sorry, I wasn't able to find the manual at"));
    EXPECT_TRUE(texts().joinIntoString(" ").contains("re-run the installer"));
    // The address is process-wide, so later tests need the default back.
    TaJuceWebAddress::set(TaJuceWebAddress::getDefault());
}

TEST_F(MenuTest, OptionSwitchesDriveTheirParametersOnTheirLines)
{
    // Both layouts are checked with the same 500 wide editor, whose centre is 250.
    for (const bool oneLine : { false, true })
    {
        editor->m_bOptionsInOneLine = oneLine;
        editor->m_menu.openStartingScreen();
        press("Credits and Options");
        auto* profilingLabel = find("Show profiling");
        auto* exportLabel = find("Export Support");
        ASSERT_NE(profilingLabel, nullptr);
        ASSERT_NE(exportLabel, nullptr);
        // A switch is the pool item right after its label.
        auto* profilingSwitch = menu().getItem(TaJuceMenu::getItemNumber(profilingLabel) + 1);
        auto* exportSwitch = menu().getItem(TaJuceMenu::getItemNumber(exportLabel) + 1);
        EXPECT_EQ(profilingSwitch->m_nParamIndex, processor.getPARAM_ShowProfiling());
        EXPECT_EQ(exportSwitch->m_nParamIndex, processor.getPARAM_ExportSupport());
        EXPECT_EQ(exportSwitch->getText(TaJuceButton::eImageOff), "Off");
        EXPECT_EQ(exportSwitch->getText(TaJuceButton::eImageOn), "On");
        EXPECT_EQ(exportSwitch->getWidth(), 30);
        EXPECT_EQ(profilingSwitch->getY(), profilingLabel->getY());
        EXPECT_EQ(exportSwitch->getY(), exportLabel->getY());
        const int c = 250;
        if (oneLine)
        {
            // Both on one line: the first switch ends 5 left of the centre,
            // the second label starts 5 right of it and its switch follows.
            EXPECT_EQ(exportLabel->getY(), profilingLabel->getY());
            EXPECT_EQ(profilingSwitch->getRight(), c - 5);
            EXPECT_EQ(exportLabel->getX(), c + 5);
            EXPECT_EQ(exportSwitch->getX(), exportLabel->getRight());
        }
        else
        {
            EXPECT_EQ(exportLabel->getY(), profilingLabel->getY() + 16);
            EXPECT_EQ(profilingLabel->getRight(), c - 5);
            EXPECT_EQ(profilingSwitch->getX(), c);
        }

        // A click on the switch reaches the parameter through the editor.
        const float before = processor.getParam(processor.getPARAM_ExportSupport()).value;
        // Flipping the current value proves the write lands, whichever state the switch was left
        // in by the previous pass.
        exportSwitch->setValue(1.0f - before, true);
        EXPECT_EQ(processor.getParam(processor.getPARAM_ExportSupport()).value, 1.0f - before);
        EXPECT_TRUE(texts().contains("Credits")) << "a switch does not change the screen";
    }
    // Leaving the screen unbinds its switches.
    editor->m_menu.openStartingScreen();
    // After a return to the main screen, no pool item keeps a parameter index.
    for (int i = 0; i < TaJuceMenu::knNumItems; ++i)
        EXPECT_EQ(menu().getItem(i)->m_nParamIndex, knNoParam) << i;
}

TEST_F(MenuTest, WrappedTextSqueezedScreensAndAFullPool)
{
    // The width every wrapped line must fit in: the 420 wide panel less 40.
    const int wrap = 420 - 40;
    const juce::String longWord = juce::String::repeatedString("W", 80);
    const juce::String sentence = "the quick brown fox jumps over the lazy dog and keeps running far beyond the "
                                  "edge of this rather narrow menu panel until it has to wrap twice";
    auto& m = menu();
    m.showScreen(new LambdaScreen(&m, [&](TaJuceMenu* menu) {
        menu->addWrappedText("first\nsecond", TaJuceOglFont::eAlignLeft, 30);
        menu->addWrappedText(sentence, TaJuceOglFont::eAlignLeft, 13);
        menu->addWrappedText("a " + longWord + " b", TaJuceOglFont::eAlignCentre, 13);
    }));
    // lines[0] is the title, so the first wrapped text starts at index 1.
    const auto lines = texts();
    ASSERT_GE(lines.size(), 7);
    EXPECT_EQ(lines[1], "first");
    EXPECT_EQ(lines[2], "second");
    EXPECT_EQ(m.getItem(1)->getHeight(), 13) << "parts of a text with line breaks take the standard height";
    EXPECT_EQ(m.getItem(1)->m_eAlignment, TaJuceOglFont::eAlignCentre);
    juce::StringArray sentenceLines;
    // The sentence's lines are those before the line starting with "a", which begins the third
    // text.
    for (int i = 3; i < lines.size() && ! lines[i].startsWith("a"); ++i)
    {
        sentenceLines.add(lines[i]);
        EXPECT_LE(width(lines[i]), wrap) << lines[i];
        EXPECT_EQ(m.getItem(i)->m_eAlignment, TaJuceOglFont::eAlignLeft);
    }
    EXPECT_GE(sentenceLines.size(), 2);
    // Joined again with single spaces, the lines give back the sentence, so wrapping drops and
    // reorders no word.
    EXPECT_EQ(sentenceLines.joinIntoString(" "), sentence);
    EXPECT_TRUE(lines.contains(longWord)) << "a word wider than the panel stands alone, uncut";

    // A screen longer than the panel is squeezed into it; a screen wanting
    // more lines than the pool has gets the first ones, and the log says so.
    CapturingLogger log;
    m.showScreen(new LambdaScreen(&m, [](TaJuceMenu* menu) {
        // 120 lines are asked for, more than the pool holds; the first pool item is the title.
        for (int i = 0; i < 120; ++i)
            menu->addItemText("line " + juce::String(i), 13);
    }));
    EXPECT_EQ(m.getItemsInUse(), TaJuceMenu::knNumItems);
    EXPECT_EQ(m.getItem(99)->getText(TaJuceButton::eImageOff), "line 98");
    EXPECT_EQ(log.countLinesContaining({ "more than 100 lines" }), 1);
    const int cursor = m.getLayoutCursor();
    // The squeeze scales each y by (400 - 5) / cursor. A cursor of 790, for example, gives f =
    // 0.5, halving every position. Heights stay 13.
    const float f = (float) (400 - 5) / (float) cursor;
    const int unsqueezedY = 15 + m.getCanvasFont(18)->getLineHeight() + 13 + 98 * 16;
    EXPECT_EQ(m.getItem(99)->getY(), (int) ((float) unsqueezedY * f));
    EXPECT_EQ(m.getItem(99)->getHeight(), 13);
    EXPECT_LT(m.getItem(99)->getY(), 400 - 5);
}

TEST_F(MenuTest, UpdateCheckShowsItsOutcomeWhenTheAnswerArrives)
{
    LocalHttpServer server;
    ASSERT_TRUE(TaJuceWebAddress::set(server.getAddress()));
    auto runUntil = [](const std::function<bool()>& done) {
        for (int i = 0; i < 500 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        return done();
    };

    const struct
    {
        int status;
        std::string body;
        const char* szOutcome;
    } cases[] = {
        { 200, "VERSION_Corvane,99.0.0.0", "A newer version of this plug-in is available." },
        { 200, "VERSION_Other,1.0,VERSION_Corvane," + getPluginVersionString().toStdString(),
          "You have the latest release version of this plug-in installed." },
        { 200, "VERSION_Corvane,1.0", "pre-release or beta version" },
        { 200, "<html>not a version list</html>", "Retry" },
        { 500, "VERSION_Corvane,99.0.0.0", "Retry" },
    };
    for (const auto& c : cases)
    {
        server.setReply(c.status, c.body);
        editor->m_menu.openStartingScreen();
        press("Check for updates");
        // The screen is there at once; the answer comes later.
        EXPECT_TRUE(texts().contains("Checking for updates...")) << c.body;
        // Waits up to about 5 s for the reply to replace the checking screen.
        EXPECT_TRUE(runUntil([&] { return ! texts().contains("Checking for updates..."); })) << c.body;
        EXPECT_TRUE(texts().joinIntoString(" ").contains(c.szOutcome)) << c.body << ": " << texts().joinIntoString("|");
    }

    // "Retry" runs the check again.
    server.setReply(200, "VERSION_Corvane,99.0.0.0");
    press("Retry");
    EXPECT_TRUE(runUntil([&] { return texts().contains("Visit 'My Downloads'"); }));

    // Leaving the screen abandons the check: its outcome never shows.
    server.setNeverAnswer();
    editor->m_menu.openStartingScreen();
    press("Check for updates");
    press("Back");
    // The check is no longer running as soon as Back's screen is up, before any dispatch. The 100
    // ms of dispatch that follow give a stray outcome the chance to appear.
    EXPECT_FALSE(editor->m_menu.isUpdateCheckRunning());
    juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    EXPECT_TRUE(texts().contains("Provide feedback"));
    TaJuceWebAddress::set(TaJuceWebAddress::getDefault());
}

TEST_F(MenuTest, AReplyAfterTheUserLeftTheCheckingScreenIsDropped)
{
    LocalHttpServer server;
    ASSERT_TRUE(TaJuceWebAddress::set(server.getAddress()));
    // The modifier state is process-wide, so it is saved and restored after each case and at the
    // end.
    const auto savedModifiers = juce::ModifierKeys::currentModifiers;

    // The reply comes while "Back" is held down, or once its screen is up.
    for (bool bWhileHeld : { true, false })
    {
        SCOPED_TRACE(bWhileHeld ? "while Back is held" : "after Back");
        server.setNeverAnswer();
        // Counting earlier requests lets the wait see this press's request arrive.
        const int nRequests = server.getRequestTargets().size();
        editor->m_menu.openStartingScreen();
        press("Check for updates");
        ASSERT_TRUE(waitFor([&] { return server.getRequestTargets().size() == nRequests + 1; }));

        auto* back = find("Back");
        ASSERT_NE(back, nullptr);
        // The left button is marked down while Back's edit is open, so the press is still held
        // when the reply comes.
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        back->editStarted();
        back->setValue(1.0f, true);
        if (! bWhileHeld)
        {
            juce::ModifierKeys::currentModifiers = savedModifiers;
            back->editEnded();
            ASSERT_TRUE(waitFor([&] { return texts().contains("Provide feedback"); }));
        }

        server.setReply(200, "VERSION_Corvane,99.0.0.0");
        // Releases the held request with the reply just set: a newer version, which must not show.
        server.answerHeld();
        // Ample time for a reply that is not dropped to reach the menu.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(300);

        juce::ModifierKeys::currentModifiers = savedModifiers;
        if (bWhileHeld)
            back->editEnded();
        EXPECT_TRUE(waitFor([&] { return texts().contains("Provide feedback"); })) << texts().joinIntoString("|");
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        EXPECT_TRUE(texts().contains("Provide feedback")) << texts().joinIntoString("|");
        EXPECT_FALSE(texts().joinIntoString(" ").contains("A newer version"));
    }
    juce::ModifierKeys::currentModifiers = savedModifiers;
    TaJuceWebAddress::set(TaJuceWebAddress::getDefault());
}

TEST_F(MenuTest, LeavingWhileACheckRunsNeverWaitsForItsRequest)
{
    LocalHttpServer server;
    ASSERT_TRUE(TaJuceWebAddress::set(server.getAddress()));
    server.setNeverAnswer();

    // Holds the background deleter up, so a request the menu abandoned is
    // seen to outlive the leaving instead of being waited for.
    struct Gate
    {
        explicit Gate(juce::WaitableEvent& e) : ev(e) {}
        ~Gate() { ev.wait(20000); }
        juce::WaitableEvent& ev;
    };

    const struct
    {
        const char* szHow;
        std::function<void(MenuFixture&)> leave;
    } cases[] = {
        { "Back", [](MenuFixture& f) { f.press("Back"); } },
        { "closing the menu",
          [](MenuFixture& f) {
              f.processor.setParam(f.processor.getPARAM_ShowBaseMenu(), 0.0f, false, false);
              f.editor->updateGui();
          } },
        { "closing the window", [](MenuFixture& f) { f.editor.reset(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.szHow);
        // Each case starts with no request alive, so the count of 1 below belongs to this case.
        ASSERT_TRUE(waitFor([] { return TaJuceWebRequest::getNumAlive() == 0; }));
        if (editor == nullptr)
            editor = std::make_unique<MenuTestEditor>(&processor, 500, 400);
        const int nRequests = server.getRequestTargets().size();
        openByParameter();
        press("Check for updates");
        ASSERT_TRUE(waitFor([&] { return server.getRequestTargets().size() == nRequests + 1; }));
        ASSERT_EQ(TaJuceWebRequest::getNumAlive(), 1);

        juce::WaitableEvent gate;
        // Queued before leaving, so the deleter is busy with the gate while the menu lets go of
        // its request. The count staying at 1 shows that leaving returned without the request
        // being destroyed.
        TaJuceBackgroundDeleter::deleteLater(std::make_unique<Gate>(gate));
        c.leave(*this);
        // Not joined here: the request is still there, left to finish elsewhere.
        EXPECT_EQ(TaJuceWebRequest::getNumAlive(), 1);
        // Only checked when the case kept its editor.
        if (editor != nullptr)
        {
            EXPECT_FALSE(editor->m_menu.isUpdateCheckRunning());
            EXPECT_FALSE(texts().contains("Checking for updates..."));
        }

        // Frees the deleter. The abandoned request must then be gone within about 5 s.
        gate.signal();
        EXPECT_TRUE(waitFor([] { return TaJuceWebRequest::getNumAlive() == 0; }));
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    }
    TaJuceWebAddress::set(TaJuceWebAddress::getDefault());
}

TEST_F(MenuTest, SelectorLineKeepsTheLayoutOfAnOptionLine)
{
    editor->m_menu.showScreen(new LambdaScreen(&menu(), [this](TaJuceMenu* menu) {
        editor->addTimecodeSupportOverrideOption(menu);
        menu->addItemText("after", 13);
    }));
    auto* label = find("Host Supports Timecode");
    ASSERT_NE(label, nullptr);
    // The selector's label ends 5 left of the centre (250), as an option label does, and the next
    // line comes one 16-pixel step below.
    EXPECT_EQ(label->getRight(), 250 - 5);
    EXPECT_EQ(find("after")->getY(), label->getY() + 16);
}

TEST(TaJuceEditorBaseChannelText, DescribesABusOrItsAbsence)
{
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    CorvaneProcessor processor;
    auto* bus = processor.getBus(true, 0);
    ASSERT_NE(bus, nullptr);
    const auto layout = bus->getCurrentLayout();
    // A bus is described by its layout's description, with its speaker arrangement in parentheses.
    // Null gives "none".
    EXPECT_EQ(channelText(bus), layout.getDescription() + " (" + layout.getSpeakerArrangementAsString() + ")");
    EXPECT_EQ(channelText(nullptr), "none");
}
} // namespace

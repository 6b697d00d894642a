#pragma once

#include "framework/controls/TaJuceButton.h"
#include "framework/controls/TaJuceModalBackground.h"
#include "framework/gui/TaJuceOglFont.h"
#include "framework/gui/TaJuceUpdateCheck.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

class TaJuceEditorBase;
class TaJuceMenu;

// One screen of the in-window menu. setup puts the title up and then the
// screen's own lines (setupInner). A screen that only acts (opens a page,
// closes the menu) sets the menu's next screen instead of placing lines.
class TaJuceMenuScreen
{
public:
    explicit TaJuceMenuScreen(TaJuceMenu* menu) : m_pMenu(menu) {}
    virtual ~TaJuceMenuScreen() = default;

    virtual void setupInner(TaJuceMenu* menu) = 0;
    virtual void setup();
    // The user has chosen the next screen; it shows once the press is over.
    // Whatever this screen still waits for is of no use from now on.
    virtual void leaving() {}

    TaJuceMenu* m_pMenu;

    JUCE_DECLARE_NON_COPYABLE(TaJuceMenuScreen)
};

// The framework's in-window menu: while it is open the editor is dimmed and a
// panel 420 pixels wide shows one screen of centred text lines, text buttons
// and option switches, drawn on the canvas by a pool of reusable items. A text
// button carries the screen a press on it opens. Every change to the canvas's
// children goes through the editor's render-locked helper, and the panel is
// placed in the canvas's own coordinates.
//
// Its screens talk to the maker's web server through the members below: hot
// links and the feedback page open in the desktop's browser; the update check
// asks the server in the background and reports when the answer is there.
// Links are built from the web-address setting and escaped values, and opened
// with an argument list, never a shell. Message thread only.
class TaJuceMenu : public TaJuceControl::Listener,
                   public juce::Timer
{
public:
    static constexpr int knNumItems = 100;

    static int s_nMenuTopBorder;
    static int s_nMenuWidth;
    static int s_nMenuItemWidth; // reset by every screen's setup; clamped to the editor's width
    static int s_nMenuDefaultItemWidth;
    static int s_nMenuItemHeight;
    static int s_nMenuItemVerticalSpacing;
    static int s_nMenuAfterTitleSpace;
    static int s_nMenuButtonVerticalPad;
    static int s_nMenuButtonHorizontalPad;
    static int s_nMenuTextLeftRightGap;
    static int s_nMenuDefaultLineSpaceSize;

    static juce::Colour s_colMenuTitleText;
    static juce::Colour s_colMenuBodyText;
    static juce::Colour s_colMenuButtonBackground;
    static juce::Colour s_colMenuButtonBackgroundOn;

    // Starts a program from an argument list; the stand-in of tests records it.
    using ProcessStarter = std::function<bool(const juce::StringArray& arguments)>;

    TaJuceMenu();
    ~TaJuceMenu() override;

    // Opens (at the main screen) or closes the menu; the same state again
    // changes nothing.
    void setActive(bool on);
    bool isActive() const { return m_bActive; }
    void openStartingScreen();
    // Shows a screen (the menu takes it), then every next screen it sets.
    void showScreen(TaJuceMenuScreen* screen);
    void closeCurrentScreen();
    // Squeezes the lines of a screen that runs below the panel into it.
    void ensureScreenWithinBounds();

    // Item presses open the item's screen, once the press is over.
    void controlValueChanged(TaJuceControl* control) override;
    // Shows the delayed screen when no mouse button is held.
    void timerCallback() override;

    // The item number a control carries, -1 when none.
    static int getItemNumber(TaJuceControl* control);

    // Each of these places the next item of the pool; null once all
    // knNumItems are in use (the line is left out and the log says so).
    TaJuceButton* addItemText(juce::String text, int height);
    TaJuceButton* addItemButton(juce::String text);
    void addStandardTitle();
    void addWrappedText(const juce::String& text, TaJuceOglFont::EAlignment alignment, int height);
    // placement: 0 left half of a new line, 1 right half of the line above,
    // anything else the whole line. Returns the switch.
    TaJuceButton* addOption(juce::String label, int paramIndex, TaJuceOglFont::EAlignment placement);
    // A labelled drop-down selector bound to a parameter; null where no
    // selector control can be made.
    TaJuceControl* addSelector(juce::String label, int paramIndex, juce::StringArray choices,
                               TaJuceOglFont::EAlignment placement);
    // Attaches the screen a press on the button opens; the menu takes the
    // screen (it is deleted at once when the button is null).
    void setItemScreen(TaJuceButton* button, TaJuceMenuScreen* screen);
    // The screen to continue with once the current one is set up.
    void setNextScreen(TaJuceMenuScreen* screen);
    // A screen shown when the menu's timer fires next (and no mouse button
    // is held); a screen that ends before then drops it.
    void setDelayedScreen(TaJuceMenuScreen* screen, int delayMs);
    // Moves the layout cursor down by a blank line.
    void addGap() { m_nLayoutCursor += s_nMenuDefaultLineSpaceSize; }

    // The panel's bounds in the canvas's coordinates (the editor's local ones).
    juce::Rectangle<int> getPanelBounds() const;
    int getItemsInUse() const { return m_nItemsInUse; }
    int getLayoutCursor() const { return m_nLayoutCursor; }
    TaJuceButton* getItem(int index) { return index >= 0 && index < knNumItems ? m_items[(size_t) index].get() : nullptr; }
    TaJuceMenuScreen* getCurrentScreen() const { return m_pCurrentScreen.get(); }
    TaJuceModalBackground& getModalBackground() { return m_modalBackground; }
    // The canvas's font of a size, null before the editor has its fonts.
    TaJuceOglFont* getCanvasFont(int size) const;
    void setItemFont(TaJuceButton* item, int size);

    // Opens the user manual with the desktop's default application; false
    // when it is not there or nothing could be started.
    bool openManual();

    // The editor whose canvas shows the menu; null until the editor sets it.
    void setEditor(TaJuceEditorBase* editor) { m_pEditor = editor; }
    // Closes the screen and takes every item off the canvas while the editor
    // is still whole; the editor calls it first thing in its destructor.
    void detachFromEditor();
    TaJuceEditorBase* getEditor() const { return m_pEditor; }

    // The hot-link address of a link id ("DOWNLOAD_CR", "GET_VERSIONS", ...).
    juce::String getHotlinkUrl(const juce::String& hotlinkId) const;

    // Opens the hot link in the browser when openInBrowser is set. When
    // readReply is set, waits for the server's reply (at most the web timeout)
    // and returns its text, empty on any failure; the message thread never
    // waits for the network, so there it reads nothing and says so in the log.
    juce::String openHotlink(juce::String hotlinkId, bool openInBrowser, bool readReply);

    // Opens the feedback page with the description of product, host and machine.
    void openFeedbackPage();

    // The feedback page's keys and values in the page's order.
    juce::StringPairArray getFeedbackValues() const;

    // Starts a new update check, abandoning one still running. onResult runs
    // on the message thread when the answer is there; a screen may instead
    // poll getUpdateCheckResult.
    void startUpdateCheck(TaJuceUpdateCheck::ResultCallback onResult = {});
    // The last check's result; nothing while it runs or before the first one.
    std::optional<TaJuceUpdateCheck::Result> getUpdateCheckResult() const;
    bool isUpdateCheckRunning() const;
    // Abandons a check still running (its callback never comes).
    void cancelUpdateCheck();

    // How long a web request may take in all, 5 s by default.
    void setWebTimeoutMs(int timeoutMs) { m_nWebTimeoutMs = juce::jmax(1, timeoutMs); }
    int getWebTimeoutMs() const { return m_nWebTimeoutMs; }

    // Replaces the platform's process start (tests).
    void setProcessStarter(ProcessStarter starter);

private:
    // Runs the screen switch under the canvas's render lock.
    void switchScreens();
    juce::Rectangle<int> getEditorBounds() const;
    void clampItemWidth();
    // The label of an option or selector line; sets the control's x offset
    // from the line's centre and the label line's y.
    TaJuceButton* addOptionLabel(const juce::String& label, int placement, int& offset, int& labelY);
    // The selector of a selector line, set up with its choices, or null.
    TaJuceControl* createSelectorControl(const juce::StringArray& choices);

    // "VST3" in this plug-in.
    static juce::String getPluginFormatName();
    static juce::URL getHotlinkAddress(const juce::String& hotlinkId);
    bool openInBrowser(const juce::String& url);

    TaJuceEditorBase* m_pEditor = nullptr;
    bool m_bActive = false;
    TaJuceModalBackground m_modalBackground;
    std::array<std::unique_ptr<TaJuceButton>, knNumItems> m_items;
    juce::OwnedArray<TaJuceControl> m_arrExtraControls;
    std::array<std::unique_ptr<TaJuceMenuScreen>, knNumItems> m_itemScreens;
    std::unique_ptr<TaJuceMenuScreen> m_pCurrentScreen, m_pNextScreen, m_pDelayedScreen;
    int m_nItemsInUse = 0;
    int m_nLayoutCursor = 0;
    bool m_bLoggedFullPool = false;

    ProcessStarter m_fnStartProcess;
    int m_nWebTimeoutMs = TaJuceWebRequest::knDefaultTimeoutMs;
    std::unique_ptr<TaJuceUpdateCheck> m_pUpdateCheck;

    JUCE_DECLARE_NON_COPYABLE(TaJuceMenu)
};

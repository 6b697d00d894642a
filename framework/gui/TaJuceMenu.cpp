// The menu's panel, its pool of items, the layout of screens and the switch
// between them.

#include "framework/gui/TaJuceMenu.h"

#include "framework/controls/TaJuceSelectorControl.h"
#include "framework/gui/TaJuceEditorBase.h"
#include "framework/gui/TaJuceMenuScreens.h"
#include "framework/platform/TaJucePlatform.h"
#include "framework/processor/TaJuceIdentity.h"
#include "framework/processor/TaJucePersistentStorage.h"

// Layout metrics in pixels, static and so shared by every menu. s_nMenuItemWidth is rewritten at
// run time: each screen's setup resets it to s_nMenuDefaultItemWidth, and clampItemWidth caps it
// at the editor width.
int TaJuceMenu::s_nMenuTopBorder = 15;
int TaJuceMenu::s_nMenuWidth = 420;
int TaJuceMenu::s_nMenuItemWidth = 300;
int TaJuceMenu::s_nMenuDefaultItemWidth = 300;
int TaJuceMenu::s_nMenuItemHeight = 13;
int TaJuceMenu::s_nMenuItemVerticalSpacing = 3;
int TaJuceMenu::s_nMenuAfterTitleSpace = 10;
int TaJuceMenu::s_nMenuButtonVerticalPad = 4;
int TaJuceMenu::s_nMenuButtonHorizontalPad = 5;
int TaJuceMenu::s_nMenuTextLeftRightGap = 5;
int TaJuceMenu::s_nMenuDefaultLineSpaceSize = 19;

// Colours are red, green, blue, alpha. The two button backgrounds share one hue and differ only in
// alpha: 100 when off, 255 when on.
juce::Colour TaJuceMenu::s_colMenuTitleText { (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255, (juce::uint8) 255 };
juce::Colour TaJuceMenu::s_colMenuBodyText { (juce::uint8) 200, (juce::uint8) 200, (juce::uint8) 200, (juce::uint8) 255 };
juce::Colour TaJuceMenu::s_colMenuButtonBackground { (juce::uint8) 255, (juce::uint8) 128, (juce::uint8) 64, (juce::uint8) 100 };
juce::Colour TaJuceMenu::s_colMenuButtonBackgroundOn { (juce::uint8) 255, (juce::uint8) 128, (juce::uint8) 64, (juce::uint8) 255 };

namespace
{
// Key under which a control stores its pool index. getItemNumber reads it back to map a pressed
// control to its slot.
const juce::Identifier kItemProperty("menu_item");
}

// Each screen starts from the default item width, then gets the title line, then its own lines.
// The reset keeps a width set by one screen's setupInner from carrying into the next screen.
void TaJuceMenuScreen::setup()
{
    TaJuceMenu::s_nMenuItemWidth = TaJuceMenu::s_nMenuDefaultItemWidth;
    m_pMenu->addStandardTitle();
    setupInner(m_pMenu);
}

// openManual launches the viewer through m_fnStartProcess, which starts out as the platform's
// startProcess.
TaJuceMenu::TaJuceMenu() : m_fnStartProcess(&TaJucePlatform::startProcess)
{
    // The whole pool is built once, hidden and unparented. Screens borrow items in index order
    // instead of creating buttons, and the index stored under kItemProperty lets a press be traced
    // back to its slot.
    for (int i = 0; i < knNumItems; ++i)
    {
        auto item = std::make_unique<TaJuceButton>("Menu item " + juce::String(i));
        item->getProperties().set(kItemProperty, i);
        item->setVisible(false);
        item->addListener(this);
        m_items[(size_t) i] = std::move(item);
    }
}

TaJuceMenu::~TaJuceMenu()
{
    // Detaching first takes the items off the canvas while m_pEditor is still set. The second
    // close then finds no editor and runs directly.
    detachFromEditor();
    closeCurrentScreen();
}

// Stops any pending delayed screen and drops the current and queued screens. It then removes every
// pool item and both modal-background buttons from the canvas. Afterwards the menu is inactive,
// and calls that need an editor return early.
void TaJuceMenu::detachFromEditor()
{
    stopTimer();
    closeCurrentScreen();
    m_pNextScreen.reset();
    if (m_pEditor == nullptr)
        return;
    m_pEditor->changeComponentTree([&] {
        auto& canvas = m_pEditor->m_oglComponent;
        for (auto& item : m_items)
            canvas.removeChildComponent(item.get());
        canvas.removeChildComponent(&m_modalBackground.m_btnDarken);
        canvas.removeChildComponent(&m_modalBackground.m_btnBackdrop);
    });
    m_pEditor = nullptr;
    m_bActive = false;
}

juce::Rectangle<int> TaJuceMenu::getEditorBounds() const
{
    // The canvas covers the editor from its own origin: its children are
    // placed in the editor's local coordinates, wherever the editor sits.
    return m_pEditor != nullptr ? m_pEditor->getLocalBounds() : juce::Rectangle<int>();
}

juce::Rectangle<int> TaJuceMenu::getPanelBounds() const
{
    // The panel is s_nMenuWidth wide and centred horizontally on the editor. It uses the full
    // editor height up to 550; from 551 up it is 550 high and centred vertically. Example: an
    // 800x700 editor at 0,0 gives x = 0 - 210 + 400 = 190 and y = (700 - 550) / 2 = 75, so the
    // panel is 190,75,420,550.
    const auto editor = getEditorBounds();
    juce::Rectangle<int> panel(editor.getX() - s_nMenuWidth / 2 + editor.getWidth() / 2, editor.getY(), s_nMenuWidth,
                               editor.getHeight());
    if (editor.getHeight() >= 551)
        panel = panel.withY(editor.getY() + (editor.getHeight() - 550) / 2).withHeight(550);
    return panel;
}

// Only sizes 11, 14 and 18 map to canvas fonts. Any other size, or no editor, gives null, and
// callers then measure text as zero wide.
TaJuceOglFont* TaJuceMenu::getCanvasFont(int size) const
{
    if (m_pEditor == nullptr)
        return nullptr;
    auto& canvas = m_pEditor->m_oglComponent;
    switch (size)
    {
        case 11: return canvas.m_pFont11.get();
        case 14: return canvas.m_pFont14.get();
        case 18: return canvas.m_pFont18.get();
        default: return nullptr;
    }
}

// The font pointer is swapped under the item's text lock. fontChanged is called only after the
// lock is released.
void TaJuceMenu::setItemFont(TaJuceButton* item, int size)
{
    if (item == nullptr)
        return;
    {
        const juce::ScopedLock sl(item->m_csText);
        item->m_pFont = getCanvasFont(size);
    }
    item->fontChanged();
}

// A call with the current state does nothing. Without an editor only the background and the flag
// change and no screen opens, so a later setActive(true) returns early.
void TaJuceMenu::setActive(bool on)
{
    if (on == m_bActive)
        return;

    if (m_pEditor == nullptr)
    {
        m_modalBackground.setActive(nullptr, on);
        m_bActive = on;
        return;
    }

    // The darken button covers the whole editor and the backdrop covers the panel. Both are sized
    // before activation, in the same tree change that opens or closes the screen.
    m_pEditor->changeComponentTree([&] {
        m_modalBackground.m_btnDarken.setBounds(getEditorBounds());
        m_modalBackground.m_btnBackdrop.setBounds(getPanelBounds());
        m_modalBackground.setActive(m_pEditor, on);
        if (on)
        {
            openStartingScreen();
        }
        else
        {
            closeCurrentScreen();
        }
    });
    m_bActive = on;
}

void TaJuceMenu::openStartingScreen()
{
    showScreen(new TaJuceMenuScreenMainMenu(this));
}

void TaJuceMenu::showScreen(TaJuceMenuScreen* screen)
{
    // Ownership passes to m_pNextScreen at once, so the screen is deleted even when there is no
    // editor to show it on.
    m_pNextScreen.reset(screen);
    if (m_pEditor == nullptr)
    {
        // Nothing to show a screen on.
        m_pNextScreen.reset();
        return;
    }
    // Closing the old screen and laying out the new one both happen inside this single tree
    // change.
    m_pEditor->changeComponentTree([this] { switchScreens(); });
}

// Under the canvas's render lock.
void TaJuceMenu::switchScreens()
{
    // A loop rather than a single switch: if a screen's setup queues another screen through
    // setNextScreen, that screen is closed and the queued one is built, until nothing is queued.
    while (m_pNextScreen != nullptr)
    {
        closeCurrentScreen();
        m_pCurrentScreen = std::move(m_pNextScreen);
        // Layout restarts at the panel top plus the border, and each add call moves
        // m_nLayoutCursor down from here. The full-pool log is re-armed for each screen.
        m_nLayoutCursor = getPanelBounds().getY() + s_nMenuTopBorder;
        m_bLoggedFullPool = false;
        m_pCurrentScreen->setup();
        ensureScreenWithinBounds();
    }
}

void TaJuceMenu::closeCurrentScreen()
{
    // Only items that were parented are hidden, unbound from their parameter and reset to 0. Every
    // item's pending screen is dropped, whatever its state.
    auto close = [this] {
        // A screen waiting for the timer was set by the screen that ends here.
        stopTimer();
        // Dropping it here keeps a screen chosen on the old screen from appearing over the next
        // one.
        m_pDelayedScreen.reset();
        m_pCurrentScreen.reset();
        for (int i = 0; i < knNumItems; ++i)
        {
            auto* item = m_items[(size_t) i].get();
            if (item->getParentComponent() != nullptr)
            {
                item->setVisible(false);
                item->setHardWiredParam(knNoParam, m_pEditor);
                item->setValue(0.0f, false);
            }
            m_itemScreens[(size_t) i].reset();
        }
        m_arrExtraControls.clear(true);
        m_nItemsInUse = 0;
    };
    // With an editor the cleanup runs inside its tree change; without one, as in the destructor,
    // it runs directly.
    if (m_pEditor != nullptr)
        m_pEditor->changeComponentTree(close);
    else
        close();
}

// If the layout ran past the panel bottom, each used item's y is scaled by f = (bottom - 5) /
// cursor, which squeezes the screen toward y 0. Example: bottom 625 and cursor 900 give f ≈ 0.689,
// so an item at y 800 moves to 551. Pool items keep their height; extra controls have their height
// scaled too.
void TaJuceMenu::ensureScreenWithinBounds()
{
    const int bottom = getPanelBounds().getBottom();
    // Nothing is scaled when the layout fits. A cursor of zero or less also returns here, so the
    // divisor is never zero.
    if (m_nLayoutCursor <= bottom || m_nLayoutCursor <= 0)
        return;
    const float f = (float) (bottom - 5) / (float) m_nLayoutCursor;
    for (int i = 0; i < m_nItemsInUse; ++i)
    {
        auto* item = m_items[(size_t) i].get();
        const auto b = item->getBounds();
        item->setBounds(b.getX(), (int) ((float) b.getY() * f), b.getWidth(), b.getHeight());
    }
    for (auto* control : m_arrExtraControls)
    {
        const auto b = control->getBounds();
        control->setBounds(b.getX(), (int) ((float) b.getY() * f), b.getWidth(), (int) ((float) b.getHeight() * f));
    }
}

void TaJuceMenu::controlValueChanged(TaJuceControl* control)
{
    if (m_pEditor == nullptr)
        return;
    const int n = getItemNumber(control);
    // A selector carries a number too, one that a later item of its screen
    // may also carry: only the pool's own item opens that item's screen.
    if (n < 0 || n >= knNumItems || control != m_items[(size_t) n].get() || m_itemScreens[(size_t) n] == nullptr)
        return;
    // The next screen reuses the pool, maybe this very item as a bound
    // switch: it is shown once the press has reached every listener and the
    // mouse button is up, so the rest of this press never acts on the new line.
    if (m_pCurrentScreen != nullptr)
        m_pCurrentScreen->leaving();
    // The screen leaves its slot here, so a second press before the timer fires finds null and is
    // ignored. A 1 ms timer then passes the screen to timerCallback.
    setDelayedScreen(m_itemScreens[(size_t) n].release(), 1);
}

void TaJuceMenu::timerCallback()
{
    if (m_pDelayedScreen == nullptr)
    {
        stopTimer();
        return;
    }
    // While any mouse button is held, the timer keeps running and this check repeats on each tick.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return; // still pressed: try again at the next tick
    stopTimer();
    // release hands ownership to showScreen, which queues the screen and switches under the tree
    // change.
    showScreen(m_pDelayedScreen.release());
}

// Returns the stored index, or -1 for null or unnumbered controls. Selectors carry a number as
// well, so callers compare the control with the pool item at that index.
int TaJuceMenu::getItemNumber(TaJuceControl* control)
{
    if (control == nullptr || ! control->getProperties().contains(kItemProperty))
        return -1;
    return (int) control->getProperties()[kItemProperty];
}

// Ownership is taken at once. If the button is not the pool item at its own stored index, the
// screen is deleted when owned goes out of scope.
void TaJuceMenu::setItemScreen(TaJuceButton* button, TaJuceMenuScreen* screen)
{
    std::unique_ptr<TaJuceMenuScreen> owned(screen);
    const int n = getItemNumber(button);
    if (n >= 0 && n < knNumItems && button == m_items[(size_t) n].get())
        m_itemScreens[(size_t) n] = std::move(owned);
}

void TaJuceMenu::setNextScreen(TaJuceMenuScreen* screen)
{
    // This only queues the screen. switchScreens picks it up if its loop is running; otherwise a
    // later showScreen replaces it.
    m_pNextScreen.reset(screen);
}

void TaJuceMenu::setDelayedScreen(TaJuceMenuScreen* screen, int delayMs)
{
    m_pDelayedScreen.reset(screen);
    // Delays below 1 are raised to 1 ms, so the timer always gets a positive interval.
    startTimer(juce::jmax(1, delayMs));
}

void TaJuceMenu::clampItemWidth()
{
    s_nMenuItemWidth = juce::jmin(s_nMenuItemWidth, getEditorBounds().getWidth());
}

TaJuceButton* TaJuceMenu::addItemText(juce::String text, int height)
{
    if (m_pEditor == nullptr)
        return nullptr;
    // Items are never wider than the editor.
    clampItemWidth();
    // Returns null with no editor or a full pool. The full-pool message is logged once per screen.
    if (m_nItemsInUse >= knNumItems)
    {
        if (! m_bLoggedFullPool)
            juce::Logger::writeToLog("Menu: a screen wants more than " + juce::String(knNumItems)
                                     + " lines; the rest are left out");
        m_bLoggedFullPool = true;
        return nullptr;
    }

    // Items are handed out in index order, so m_nItemsInUse is also the next free index.
    auto* item = m_items[(size_t) m_nItemsInUse++].get();
    const int W = s_nMenuItemWidth;
    // Each line is W wide and centred on the editor. Example: editor x 0, width 600 and W 300 put
    // the item at x 150; with the cursor at 100 and height 13, the next line starts at 116.
    const int c = getEditorBounds().getX() + getEditorBounds().getWidth() / 2;
    m_pEditor->changeComponentTree([&] {
        m_pEditor->addAndMakeVisible(item);
        item->setBounds(c - W / 2, m_nLayoutCursor, W, height);
        {
            const juce::ScopedLock sl(item->m_csText);
            item->m_eAlignment = TaJuceOglFont::eAlignCentre;
        }
        // A reused item is a plain line again, whatever it was before.
        item->m_bMomentary = false;
        item->setText(text, TaJuceButton::eImageAll);
        item->setTextColour(s_colMenuBodyText, TaJuceButton::eImageAll);
        setItemFont(item, 11);
        item->setButtonColour(juce::Colours::transparentBlack, TaJuceButton::eImageAll);
    });
    m_nLayoutCursor += height + s_nMenuItemVerticalSpacing;
    return item;
}

TaJuceButton* TaJuceMenu::addItemButton(juce::String text)
{
    // A button line is s_nMenuItemHeight + s_nMenuButtonVerticalPad high, 17 by default. Its width
    // shrinks to the text width plus a 5-pixel pad on each side, kept centred on the line.
    // Example: 80-pixel text on a line at x 150, width 300 gives width 90 at x 150 + 150 - 45 =
    // 255.
    auto* item = addItemText(text, s_nMenuItemHeight + s_nMenuButtonVerticalPad);
    if (item == nullptr)
        return nullptr;
    const int textWidth = item->m_pFont != nullptr ? item->m_pFont->getStringWidth(text) : 0;
    const int width = textWidth + 2 * s_nMenuButtonHorizontalPad;
    const auto b = item->getBounds();
    item->setBounds(b.getX() + b.getWidth() / 2 - width / 2, b.getY(), width, b.getHeight());
    item->setButtonColour(s_colMenuButtonBackground, TaJuceButton::eImageOff);
    item->setButtonColour(s_colMenuButtonBackgroundOn, TaJuceButton::eImageOn);
    item->m_bMomentary = true;
    item->addListener(this);
    return item;
}

void TaJuceMenu::addStandardTitle()
{
    // The title spans the full editor width at the screen's first line, as high as the 18-pixel
    // font's line. Example: y0 30 and line height 22 put the next line at 30 + 22 + 3 + 10 = 65.
    const int y0 = m_nLayoutCursor;
    auto* item = addItemText("TAVIK Audio " + getPluginDisplayName(-1), s_nMenuItemHeight);
    if (item == nullptr)
        return;
    item->setTextColour(s_colMenuTitleText, TaJuceButton::eImageAll);
    setItemFont(item, 18);
    const int lineHeight = item->m_pFont != nullptr ? item->m_pFont->getLineHeight() : 0;
    item->setBounds(getEditorBounds().getX(), y0, getEditorBounds().getWidth(), lineHeight);
    m_nLayoutCursor = y0 + lineHeight + s_nMenuItemVerticalSpacing + s_nMenuAfterTitleSpace;
}

void TaJuceMenu::addWrappedText(const juce::String& text, TaJuceOglFont::EAlignment alignment, int height)
{
    auto* font = getCanvasFont(11);
    if (font == nullptr)
        return;
    // The wrap width is the narrower of the panel and the editor, minus a 40-pixel margin.
    const int wrapWidth = juce::jmin(getPanelBounds().getWidth(), getEditorBounds().getWidth()) - 40;

    auto addLine = [&](const juce::String& line) {
        if (auto* item = addItemText(line, height))
        {
            const juce::ScopedLock sl(item->m_csText);
            item->m_eAlignment = alignment;
        }
    };

    juce::StringArray parts;
    parts.addTokens(text, "\n", "");
    // With line breaks, each part is wrapped on its own, centred and at s_nMenuItemHeight rather
    // than with the caller's alignment and height.
    if (parts.size() >= 2)
    {
        for (const auto& part : parts)
            addWrappedText(part, TaJuceOglFont::eAlignCentre, s_nMenuItemHeight);
        return;
    }
    if (font->getStringWidth(text) <= wrapWidth)
    {
        addLine(text);
        return;
    }

    juce::StringArray words;
    // Splits on spaces, tabs and carriage returns. Double quotes act as quote characters, so a
    // quoted phrase stays one token.
    words.addTokens(text, " \t\r", "\"");
    words.removeEmptyStrings();
    // Greedy fill: each line takes words until the next one would pass the wrap width. A single
    // word wider than the width still gets its own line, so every pass removes at least one word.
    while (! words.isEmpty())
    {
        juce::String line = words[0];
        int count = 1;
        for (; count < words.size(); ++count)
        {
            const auto longer = line + " " + words[count];
            if (font->getStringWidth(longer) > wrapWidth)
                break;
            line = longer;
        }
        addLine(line);
        words.removeRange(0, count);
    }
}

// Places an option's label and returns, through offset and labelY, the control's x relative to the
// editor centre and its row. Placement 0 adds a 10-pixel gap and puts the label left of a 30-pixel
// control, with a g-pixel gap between them. Placement 1 moves back onto the previous line, with
// the label starting at c + g. Any other value puts the label at the left edge and the control at
// the centre.
TaJuceButton* TaJuceMenu::addOptionLabel(const juce::String& label, int placement, int& offset, int& labelY)
{
    clampItemWidth();
    const int g = s_nMenuTextLeftRightGap, h = s_nMenuItemHeight, s = s_nMenuItemVerticalSpacing;
    const int W = s_nMenuItemWidth;
    const int c = getEditorBounds().getX() + getEditorBounds().getWidth() / 2;

    if (placement == 0)
    {
        m_nLayoutCursor += 10;
        offset = -30 - g;
    }
    else if (placement == 1)
    {
        m_nLayoutCursor -= s + h;
        offset = W / 2 + g;
    }
    else
    {
        offset = 0;
    }

    labelY = m_nLayoutCursor;
    auto* labelItem = addItemText(label, h);
    if (labelItem != nullptr)
    {
        labelItem->setBounds(c - W / 2 + offset, labelY, W / 2 - g, h);
        if (placement == 1)
        {
            // The switch follows the label directly.
            const int w = labelItem->m_pFont != nullptr ? labelItem->m_pFont->getStringWidth(label) : 0;
            // The label shrinks to its text width, and the control starts right after it.
            labelItem->setSize(w, h);
            offset = g + w;
        }
        const juce::ScopedLock sl(labelItem->m_csText);
        labelItem->m_eAlignment = TaJuceOglFont::eAlignRight;
    }
    // Back to the label's line for the control beside it.
    m_nLayoutCursor -= s + h;
    return labelItem;
}

TaJuceButton* TaJuceMenu::addOption(juce::String label, int paramIndex, TaJuceOglFont::EAlignment placement)
{
    if (m_pEditor == nullptr)
        return nullptr;
    int offset = 0, labelY = 0;
    if (addOptionLabel(label, (int) placement, offset, labelY) == nullptr)
        return nullptr;

    const int h = s_nMenuItemHeight;
    const int c = getEditorBounds().getX() + getEditorBounds().getWidth() / 2;
    // Adding the toggle advances the cursor, so the option takes one row in all. With placement 1
    // the cursor ends where it started, sharing the previous line.
    auto* toggle = addItemText("Off", h);
    if (toggle == nullptr)
        return nullptr;
    // The toggle is 30 pixels wide on the label's row, shows "Off" or "On" by state, and is bound
    // to paramIndex.
    toggle->setBounds(c + offset, labelY, 30, h);
    toggle->setStandardOnOffColours();
    toggle->setButtonColour(juce::Colour((juce::uint8) 50, (juce::uint8) 50, (juce::uint8) 50), TaJuceButton::eImageOff);
    toggle->setButtonColour(juce::Colour((juce::uint8) 80, (juce::uint8) 80, (juce::uint8) 80), TaJuceButton::eImageOn);
    toggle->setText("On", TaJuceButton::eImageOn);
    toggle->setHardWiredParam(paramIndex, m_pEditor);
    toggle->m_bMomentary = false;
    return toggle;
}

// A selector line's control: the choices (first one selected), a white
// centred caption in the canvas's 11-pixel font on (50,50,50); addSelector
// does the rest.
TaJuceControl* TaJuceMenu::createSelectorControl(const juce::StringArray& choices)
{
    auto* selector = new TaJuceSelectorControl("");
    selector->setOptions(choices, 0);
    {
        const juce::ScopedLock sl(selector->m_csText);
        selector->m_colText = juce::Colours::white;
        selector->m_eAlignment = TaJuceOglFont::eAlignCentre;
        selector->m_pFont = getCanvasFont(11);
    }
    selector->fontChanged();
    selector->setTextBackgroundColour(juce::Colour((juce::uint8) 50, (juce::uint8) 50, (juce::uint8) 50));
    return selector;
}

TaJuceControl* TaJuceMenu::addSelector(juce::String label, int paramIndex, juce::StringArray choices,
                                       TaJuceOglFont::EAlignment placement)
{
    if (m_pEditor == nullptr)
        return nullptr;
    int offset = 0, labelY = 0;
    if (addOptionLabel(label, (int) placement, offset, labelY) == nullptr)
        return nullptr;

    const int h = s_nMenuItemHeight, s = s_nMenuItemVerticalSpacing;
    const int W = s_nMenuItemWidth;
    const int c = getEditorBounds().getX() + getEditorBounds().getWidth() / 2;
    // The selector is not a pool item. m_arrExtraControls holds it, and it carries m_nItemsInUse,
    // the index the next pool item will get, which is why controlValueChanged checks against the
    // pool.
    auto* selector = createSelectorControl(choices);
    if (selector != nullptr)
    {
        m_arrExtraControls.add(selector);
        selector->addListener(this);
        selector->getProperties().set(kItemProperty, m_nItemsInUse);
        selector->setName("Menu item " + juce::String(m_nItemsInUse));
        m_pEditor->changeComponentTree([&] {
            m_pEditor->addAndMakeVisible(selector);
            selector->setBounds(c - W / 2, m_nLayoutCursor, W, h);
        });
    }
    // The selector advances the cursor itself, then moves onto the label's row at 30 pixels wide.
    m_nLayoutCursor += h + s;
    if (selector != nullptr)
    {
        selector->setHardWiredParam(paramIndex, m_pEditor);
        selector->setBounds(c + offset, labelY, 30, h);
    }
    return selector;
}

bool TaJuceMenu::openManual()
{
    const auto path = TaJucePersistentStorage::getManualPath();
    // The manual must be an absolute path to an existing file. It is opened with the platform's
    // open command, and each failure is logged and returns false.
    if (! juce::File::isAbsolutePath(path) || ! juce::File(path).existsAsFile())
    {
        juce::Logger::writeToLog("Menu: no manual at " + path.quoted());
        return false;
    }
    if (! m_fnStartProcess(TaJucePlatform::getOpenCommand(path)))
    {
        juce::Logger::writeToLog("Menu: could not open the manual at " + path.quoted());
        return false;
    }
    return true;
}

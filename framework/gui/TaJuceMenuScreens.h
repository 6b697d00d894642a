#pragma once

#include "framework/gui/TaJuceMenu.h"

// The screens of the in-window menu. Display screens place lines and buttons;
// action screens act and then continue with the next screen at once.

// The version, the vendor notice and the ways into the other screens.
class TaJuceMenuScreenMainMenu : public TaJuceMenuScreen
{
public:
    using TaJuceMenuScreen::TaJuceMenuScreen;
    void setupInner(TaJuceMenu* menu) override;
};

// Closes the menu: the editor's next GUI update sees ShowBaseMenu off.
class TaJuceMenuScreenPluginGui : public TaJuceMenuScreen
{
public:
    using TaJuceMenuScreen::TaJuceMenuScreen;
    void setupInner(TaJuceMenu* menu) override;
};

// The menu's options, the credits and the technology notices.
class TaJuceMenuScreenCreditsAndOptions : public TaJuceMenuScreen
{
public:
    using TaJuceMenuScreen::TaJuceMenuScreen;
    void setupInner(TaJuceMenu* menu) override;
};

// Opens the maker's web site in the browser.
class TaJuceMenuScreenOpenCompanyWebSite : public TaJuceMenuScreen
{
public:
    using TaJuceMenuScreen::TaJuceMenuScreen;
    void setupInner(TaJuceMenu* menu) override;
};

// Opens the user manual with the desktop's default application.
class TaJuceMenuScreenOpenManual : public TaJuceMenuScreen
{
public:
    using TaJuceMenuScreen::TaJuceMenuScreen;
    void setupInner(TaJuceMenu* menu) override;
};

// Says where the manual was looked for.
class TaJuceMenuScreenOpenManualError : public TaJuceMenuScreen
{
public:
    using TaJuceMenuScreen::TaJuceMenuScreen;
    void setupInner(TaJuceMenu* menu) override;
};

// Opens the feedback page in the browser.
class TaJuceMenuScreenGoToFeedbackWebpage : public TaJuceMenuScreen
{
public:
    using TaJuceMenuScreen::TaJuceMenuScreen;
    void setupInner(TaJuceMenu* menu) override;
};

// Asks the server for the latest version in the background and shows
// the outcome's screen when the answer is there.
class TaJuceMenuScreenCheckForUpdates : public TaJuceMenuScreen
{
public:
    using TaJuceMenuScreen::TaJuceMenuScreen;
    // A check this screen started and that still runs is abandoned with it.
    ~TaJuceMenuScreenCheckForUpdates() override;
    void setupInner(TaJuceMenu* menu) override;
    // A reply that comes after the user has pressed a button here is dropped.
    void leaving() override;

private:
    bool m_bStartedCheck = false;
};

class TaJuceMenuScreenNewerVersionAvailable : public TaJuceMenuScreen
{
public:
    using TaJuceMenuScreen::TaJuceMenuScreen;
    void setupInner(TaJuceMenu* menu) override;
};

// Opens the user's downloads page in the browser.
class TaJuceMenuScreenOpenMyDownloads : public TaJuceMenuScreen
{
public:
    using TaJuceMenuScreen::TaJuceMenuScreen;
    void setupInner(TaJuceMenu* menu) override;
};

class TaJuceMenuScreenHaveCurrentVersion : public TaJuceMenuScreen
{
public:
    using TaJuceMenuScreen::TaJuceMenuScreen;
    void setupInner(TaJuceMenu* menu) override;
};

class TaJuceMenuScreenHavePreReleaseVersion : public TaJuceMenuScreen
{
public:
    using TaJuceMenuScreen::TaJuceMenuScreen;
    void setupInner(TaJuceMenu* menu) override;
};

class TaJuceMenuScreenErrorContactingVersionServer : public TaJuceMenuScreen
{
public:
    using TaJuceMenuScreen::TaJuceMenuScreen;
    void setupInner(TaJuceMenu* menu) override;
};

// The screen that shows an update check's outcome.
TaJuceMenuScreen* createUpdateCheckOutcomeScreen(TaJuceMenu* menu, const TaJuceUpdateCheck::Result& result);

// The maker's support address, named where the user is asked to write.
juce::String getMenuSupportEmailAddress();

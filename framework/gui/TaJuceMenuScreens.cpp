/*
 * Fills in every screen of the in-window menu, plus the chooser that turns an update check's
 * outcome into a screen. Display screens place lines through the small helpers below. Each button
 * gets a newly made target screen, which the menu owns and shows once the press is over. Action
 * screens open something and then set the main screen as the next one, so they never stay on
 * display. The update-check screen starts the menu's background check and hands the answer back as
 * a delayed screen. Its leaving step or destructor abandons a check it started.
 */
#include "framework/gui/TaJuceMenuScreens.h"

#include "framework/gui/TaJuceEditorBase.h"
#include "framework/platform/TaJucePlatform.h"
#include "framework/processor/TaJuceIdentity.h"
#include "framework/processor/TaJucePersistentStorage.h"
#include "framework/processor/TaJuceProcessorBase.h"
#include "framework/processor/TaJuceWebAddress.h"

#include <utility>

namespace
{
// line T, paragraph T and button T -> S of the screens below.
void line(TaJuceMenu* menu, const juce::String& text)
{
    // Uses the menu's standard item height; the returned item is dropped, so when the pool is full
    // the line is simply left out.
    menu->addItemText(text, TaJuceMenu::s_nMenuItemHeight);
}

void paragraph(TaJuceMenu* menu, const juce::String& text)
{
    // Centred and wrapped to the panel's width at the standard item height.
    menu->addWrappedText(text, TaJuceOglFont::eAlignCentre, TaJuceMenu::s_nMenuItemHeight);
}

void button(TaJuceMenu* menu, const juce::String& text, TaJuceMenuScreen* target)
{
    // The target is handed over even when the pool is full and addItemButton returns null;
    // setItemScreen then deletes it at once, so the caller never has to.
    menu->setItemScreen(menu->addItemButton(text), target);
}

TaJuceProcessorBase* processorOf(TaJuceMenu* menu)
{
    auto* editor = menu->getEditor();
    // Null while the menu has no editor, and the screens then leave out every line that needs the
    // processor.
    return editor != nullptr ? editor->m_pProcessor : nullptr;
}

// The shared credit names; the credits screen mixes them with the editor's own before showing
// them.
const char* const kContributors[] = {
    "Alex Brandt",   "Maya Okafor",   "Jonas Lindqvist", "Priya Raman",    "Tom Kessler",
    "Ines Duarte",   "Sam Whitfield", "Lena Vogt",       "Kenji Arai",     "Rosa Alvarez",
    "Felix Hartmann", "Nora Quinn",   "Olu Adeyemi",     "Clara Moreau",   "Ben Carter",
    "Hana Novak",    "Luis Ortega",   "Emma Lund",       "Victor Hale",    "Sofia Rossi",
    "Daniel Mercer",
};

// "www.tavikaudio.com" for the web address the product is built with.
juce::String webSiteDomain()
{
    return juce::URL(TaJuceWebAddress::get()).getDomain();
}
} // namespace

juce::String getMenuSupportEmailAddress()
{
    // Named on the manual error screen and the pre-release screen.
    return "support@tavikaudio.com";
}

void TaJuceMenuScreenMainMenu::setupInner(TaJuceMenu* menu)
{
    // Items come from the pool in the order they are added, so this order is the order on the
    // panel.
    line(menu, "Version " + getPluginVersionString() + " 64bit");
    line(menu, "Copyright (c) 2023 TAVIK Audio");
    menu->addGap();
    button(menu, "Credits and Options", new TaJuceMenuScreenCreditsAndOptions(menu));
    button(menu, "Open manual", new TaJuceMenuScreenOpenManual(menu));
    button(menu, "Check for updates", new TaJuceMenuScreenCheckForUpdates(menu));
    button(menu, "Provide feedback", new TaJuceMenuScreenGoToFeedbackWebpage(menu));
    menu->addGap();
    // Closing also goes through a screen, so it uses the same press-then-switch path as every
    // other button.
    button(menu, " Close ", new TaJuceMenuScreenPluginGui(menu));
}

void TaJuceMenuScreenPluginGui::setupInner(TaJuceMenu* menu)
{
    auto* processor = processorOf(menu);
    if (processor == nullptr)
        return;
    const int index = processor->getPARAM_ShowBaseMenu();
    // Sets the parameter that keeps the menu open to 0; without a processor the screen places
    // nothing.
    processor->setParam(index, 0.0f, true, false);
    // Marked even when the value was 0 already, so the next GUI update closes the menu.
    processor->getParam(index).changed = true;
    // Raises the processor's own changed flag as well as the parameter's.
    processor->setParamsChanged(true);
}

void TaJuceMenuScreenCreditsAndOptions::setupInner(TaJuceMenu* menu)
{
    // Wider than the default to fit the long lines here; the next screen's setup resets it, and
    // the menu clamps it to the editor's width.
    TaJuceMenu::s_nMenuItemWidth = 350;
    auto* editor = menu->getEditor();
    auto* processor = processorOf(menu);

    menu->setItemFont(menu->addItemText("Options", TaJuceMenu::s_nMenuItemHeight), 14);
    if (processor != nullptr)
    {
        // A processor is only found through an editor, so editor is not null here. With oneLine
        // the two switches share a line (0 left half, 1 right half); otherwise each is given 2 and
        // takes a whole line.
        const bool oneLine = editor->menuAlignTwoOptionsInOneLine();
        menu->addOption("Show profiling", processor->getPARAM_ShowProfiling(),
                        (TaJuceOglFont::EAlignment) (oneLine ? 0 : 2));
        menu->addOption("Export Support", processor->getPARAM_ExportSupport(),
                        (TaJuceOglFont::EAlignment) (oneLine ? 1 : 2));
    }
    if (editor != nullptr)
        editor->menuAddCustomOptions(menu);
    menu->addGap();

    menu->setItemFont(menu->addItemText("Credits", TaJuceMenu::s_nMenuItemHeight), 14);
    juce::StringArray names;
    for (const auto* name : kContributors)
        names.add(name);
    if (editor != nullptr)
        names.addArray(editor->menuGetCustomCredits());
    auto& random = juce::Random::getSystemRandom();
    // Each position swaps with a randomly chosen one, possibly itself, so the order changes
    // between openings; an empty list skips the loop.
    for (int i = 0; i < names.size(); ++i)
        names.getReference(i).swapWith(names.getReference(random.nextInt(names.size())));
    // One wrapped paragraph; for example three names give "A, B, C", spread over as many lines as
    // the width needs.
    paragraph(menu, names.joinIntoString(", "));
    menu->addGap();

    if (processor != nullptr)
    {
        // Only these four wrapper types get a technology notice; any other wrapper type gets none.
        switch (processor->wrapperType)
        {
            case juce::AudioProcessor::wrapperType_VST: line(menu, "VST by Steinberg Media Technologies GmbH"); break;
            case juce::AudioProcessor::wrapperType_VST3: line(menu, "VST3 by Steinberg Media Technologies GmbH"); break;
            case juce::AudioProcessor::wrapperType_AudioUnit: line(menu, "AU by Apple Computer Inc"); break;
            case juce::AudioProcessor::wrapperType_AAX: line(menu, "AAX technology by Avid"); break;
            default: break;
        }
    }
    if (editor != nullptr)
    {
        editor->menuAddCustomLicenseNotices(menu);
        editor->menuAddCustomSpecialThanks(menu);
    }
    // The machine's own architecture; this build never runs translated.
    line(menu, "Using " + TaJucePlatform::getArchitectureWord() + " Architecture");
    menu->addGap();

    // A second gap in a row, leaving a double space before the link.
    menu->addGap();
    // The label is taken from the configured web address, so a build with another address shows
    // that domain.
    button(menu, "Visit " + webSiteDomain(), new TaJuceMenuScreenOpenCompanyWebSite(menu));
    menu->addGap();
    button(menu, "Back", new TaJuceMenuScreenMainMenu(menu));
}

void TaJuceMenuScreenOpenCompanyWebSite::setupInner(TaJuceMenu* menu)
{
    // Opens the link without reading a reply; the main screen comes next whether or not the
    // browser started.
    menu->openHotlink("BACK_BUTTON_NORMAL", true, false);
    menu->setNextScreen(new TaJuceMenuScreenMainMenu(menu));
}

void TaJuceMenuScreenOpenManual::setupInner(TaJuceMenu* menu)
{
    // Only a failed open leads to the error screen.
    if (menu->openManual())
        menu->setNextScreen(new TaJuceMenuScreenMainMenu(menu));
    else
        menu->setNextScreen(new TaJuceMenuScreenOpenManualError(menu));
}

void TaJuceMenuScreenOpenManualError::setupInner(TaJuceMenu* menu)
{
    // Shows the path from persistent storage so that the user can check it.
    paragraph(menu, "I'm sorry, I wasn't able to find the manual at " + TaJucePersistentStorage::getManualPath()
                        + ". You may need to re-run the installer for this plug-in. If that doesn't help please email "
                        + getMenuSupportEmailAddress());
    menu->addGap();
    button(menu, "Ok", new TaJuceMenuScreenMainMenu(menu));
}

void TaJuceMenuScreenGoToFeedbackWebpage::setupInner(TaJuceMenu* menu)
{
    // A browser that does not start is only logged, so the main screen follows either way.
    menu->openFeedbackPage();
    menu->setNextScreen(new TaJuceMenuScreenMainMenu(menu));
}

void TaJuceMenuScreenCheckForUpdates::setupInner(TaJuceMenu* menu)
{
    // The answer may take the whole web timeout: the menu stays usable meanwhile.
    line(menu, "Checking for updates...");
    menu->addGap();
    button(menu, "Back", new TaJuceMenuScreenMainMenu(menu));
    // The outcome is shown from the menu's timer, after the check's own
    // callback has returned: showing it ends this screen and with it the check.
    menu->startUpdateCheck([menu](const TaJuceUpdateCheck::Result& result) {
        // Even with a 1 ms delay the switch runs from the timer, outside this callback, and it
        // also waits while a mouse button is held.
        menu->setDelayedScreen(createUpdateCheckOutcomeScreen(menu, result), 1);
    });
    // Set only once the check has started, so leaving cancels a check only if this screen started
    // it.
    m_bStartedCheck = true;
}

TaJuceMenuScreenCheckForUpdates::~TaJuceMenuScreenCheckForUpdates()
{
    // Called here as well, so a check still running is abandoned even when the menu never called
    // leaving; the flag stops a second cancel.
    leaving();
}

void TaJuceMenuScreenCheckForUpdates::leaving()
{
    // Abandoning never waits for the network: this may run under the render lock.
    if (std::exchange(m_bStartedCheck, false))
        m_pMenu->cancelUpdateCheck();
}

TaJuceMenuScreen* createUpdateCheckOutcomeScreen(TaJuceMenu* menu, const TaJuceUpdateCheck::Result& result)
{
    // ServerError, and any value outside the four cases, falls through to the error screen.
    switch (result.eOutcome)
    {
        case TaJuceUpdateCheck::EOutcome::NewerVersion: return new TaJuceMenuScreenNewerVersionAvailable(menu);
        case TaJuceUpdateCheck::EOutcome::CurrentVersion: return new TaJuceMenuScreenHaveCurrentVersion(menu);
        case TaJuceUpdateCheck::EOutcome::PreReleaseVersion: return new TaJuceMenuScreenHavePreReleaseVersion(menu);
        case TaJuceUpdateCheck::EOutcome::ServerError: break;
    }
    return new TaJuceMenuScreenErrorContactingVersionServer(menu);
}

void TaJuceMenuScreenNewerVersionAvailable::setupInner(TaJuceMenu* menu)
{
    paragraph(menu, "A newer version of this plug-in is available.");
    menu->addGap();
    paragraph(menu, "To download the latest version, visit your account page by clicking on the link below.");
    menu->addGap();
    // This button opens the downloads link and then goes back to the main screen.
    button(menu, "Visit 'My Downloads'", new TaJuceMenuScreenOpenMyDownloads(menu));
    button(menu, "Back", new TaJuceMenuScreenMainMenu(menu));
}

void TaJuceMenuScreenOpenMyDownloads::setupInner(TaJuceMenu* menu)
{
    menu->openHotlink("DOWNLOAD_CR", true, false);
    menu->setNextScreen(new TaJuceMenuScreenMainMenu(menu));
}

void TaJuceMenuScreenHaveCurrentVersion::setupInner(TaJuceMenu* menu)
{
    paragraph(menu, "You have the latest release version of this plug-in installed.");
    menu->addGap();
    button(menu, "Ok", new TaJuceMenuScreenMainMenu(menu));
}

void TaJuceMenuScreenHavePreReleaseVersion::setupInner(TaJuceMenu* menu)
{
    // The support address goes at the end of the first paragraph.
    paragraph(menu, "You have a pre-release or beta version of this plug-in installed. If you discover any issues, "
                    "please email "
                        + getMenuSupportEmailAddress());
    menu->addGap();
    paragraph(menu, "As this software has not been officially released, it is recommended that you do not use it in "
                    "a production environment.");
    menu->addGap();
    button(menu, "Ok", new TaJuceMenuScreenMainMenu(menu));
}

void TaJuceMenuScreenErrorContactingVersionServer::setupInner(TaJuceMenu* menu)
{
    paragraph(menu, "There was an error contacting the version server. Please make sure you are connected to the "
                    "internet and then try again.");
    menu->addGap();
    // Retry makes a fresh check screen, which starts a new check and with it abandons any earlier
    // one.
    button(menu, "Retry", new TaJuceMenuScreenCheckForUpdates(menu));
    button(menu, "Back", new TaJuceMenuScreenMainMenu(menu));
}

// The menu's web members: hot links, the update check and the feedback page.

#include "framework/gui/TaJuceMenu.h"

#include "framework/gui/TaJuceEditorBase.h"
#include "framework/gui/TaJuceWebLinks.h"
#include "framework/platform/TaJucePlatform.h"
#include "framework/processor/TaJuceAppLog.h"
#include "framework/processor/TaJuceIdentity.h"
#include "framework/processor/TaJucePersistentStorage.h"
#include "framework/processor/TaJuceWebAddress.h"

void TaJuceMenu::setProcessStarter(ProcessStarter starter)
{
    // An empty starter puts back the platform's own process start, so m_fnStartProcess is never
    // empty when it is called.
    m_fnStartProcess = starter ? std::move(starter) : ProcessStarter(&TaJucePlatform::startProcess);
}

juce::String TaJuceMenu::getPluginFormatName()
{
    // The format this module was loaded as: the same word the processor keeps.
    return TaJuceAppLog::getPluginFormatName(juce::PluginHostType::getPluginLoadedAs());
}

juce::URL TaJuceMenu::getHotlinkAddress(const juce::String& hotlinkId)
{
    // The format word depends on both the operating system and the loaded format; it goes into
    // every hot link, together with the product's short name and version.
    const juce::String formatWord = TaJuceWebLinks::getHotlinkFormatWord(TaJucePlatform::getOperatingSystemWord(),
                                                                         getPluginFormatName());
    return TaJuceWebLinks::buildHotlinkUrl(TaJuceWebAddress::get(), getPluginShortName(-1), getPluginVersionString(),
                                           formatWord, hotlinkId);
}

juce::String TaJuceMenu::getHotlinkUrl(const juce::String& hotlinkId) const
{
    // true keeps the query parameters in the text.
    return getHotlinkAddress(hotlinkId).toString(true);
}

bool TaJuceMenu::openInBrowser(const juce::String& url)
{
    // A browser that does not start is not reported to the user: the screens
    // go back to the main screen in any case. The log says so.
    const bool bStarted = m_fnStartProcess(TaJucePlatform::getOpenCommand(url));
    if (! bStarted)
        juce::Logger::writeToLog("Menu: could not start the browser for " + url.quoted());
    return bStarted;
}

juce::String TaJuceMenu::openHotlink(juce::String hotlinkId, bool openInBrowserToo, bool readReply)
{
    const juce::URL url = getHotlinkAddress(hotlinkId);
    // The browser is opened before any reply is read, so a message-thread caller that also asks
    // for a reply still gets the page opened.
    if (openInBrowserToo)
        openInBrowser(url.toString(true));
    if (! readReply)
        return {};

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::Logger::writeToLog("Menu: the reply of hot link " + hotlinkId.quoted()
                                 + " is not read on the message thread");
        return {};
    }

    TaJuceWebRequest request(url, m_nWebTimeoutMs);
    request.start();
    // Waits one second longer than the request's own timeout, so the request normally ends by its
    // own limit first; a reply still missing then gives the empty string.
    request.waitForReply(m_nWebTimeoutMs + 1000);
    const auto reply = request.getReply();
    return reply ? reply->strText : juce::String();
}

juce::StringPairArray TaJuceMenu::getFeedbackValues() const
{
    juce::String cpuName = juce::SystemStats::getCpuVendor();
    // When the vendor string is empty, the platform's processor description is used instead.
    if (cpuName.isEmpty())
        cpuName = TaJucePlatform::getProcessorDescription();

    // Before the editor's first frame the driver strings are still empty.
    juce::String gpu = " ", ogl;
    // gpu starts as a single space, the same text an editor with both driver strings empty would
    // give.
    if (m_pEditor != nullptr)
    {
        gpu = m_pEditor->m_strOpenGLVendor + " " + m_pEditor->m_strOpenGLRenderer;
        ogl = m_pEditor->m_strOpenGLVersion;
    }

    // JUCE 7.0.5 has no Audio Unit wrapper here, so no host id is reported.
    const juce::String hostIdReportedByWrapper;

    // false makes the keys case-sensitive; new keys keep the order in which they are set, which is
    // the page's order.
    juce::StringPairArray values(false);
    values.set("product", TaJucePersistentStorage::getRegistryPath());
    values.set("version", getPluginVersionString());
    values.set("os", juce::SystemStats::getOperatingSystemName());
    values.set("format", getPluginFormatName());
    values.set("host", TaJuceWebLinks::getFeedbackHostName(getPluginHostName(), hostIdReportedByWrapper));
    values.set("cpu", TaJuceWebLinks::describeCpu(cpuName, juce::SystemStats::getNumCpus(),
                                                  juce::SystemStats::getCpuSpeedInMegahertz()));
    // For example, 16384 gives "16384 MBs".
    values.set("ram", juce::String(juce::SystemStats::getMemorySizeInMegabytes()) + " MBs");
    values.set("gpu", gpu);
    values.set("ogl", ogl);
    values.set("arch", TaJucePlatform::getArchitectureWord());
    return values;
}

void TaJuceMenu::openFeedbackPage()
{
    // As with hot links, a browser that fails to start is only logged.
    openInBrowser(TaJuceWebLinks::buildFeedbackUrl(TaJuceWebAddress::get(), getFeedbackValues()).toString(true));
}

void TaJuceMenu::startUpdateCheck(TaJuceUpdateCheck::ResultCallback onResult)
{
    // The old check is destroyed first, so its callback never comes; the new one takes the current
    // web timeout.
    m_pUpdateCheck.reset();
    m_pUpdateCheck = std::make_unique<TaJuceUpdateCheck>(getHotlinkAddress("GET_VERSIONS"),
                                                         getPluginVersionInfoString(), getPluginVersionString(),
                                                         m_nWebTimeoutMs);
    m_pUpdateCheck->start(std::move(onResult));
}

std::optional<TaJuceUpdateCheck::Result> TaJuceMenu::getUpdateCheckResult() const
{
    return m_pUpdateCheck != nullptr ? m_pUpdateCheck->getResult() : std::nullopt;
}

bool TaJuceMenu::isUpdateCheckRunning() const
{
    // Running means a check exists but has no result yet; after cancelUpdateCheck this returns
    // false and getUpdateCheckResult returns nothing.
    return m_pUpdateCheck != nullptr && ! m_pUpdateCheck->getResult().has_value();
}

void TaJuceMenu::cancelUpdateCheck()
{
    m_pUpdateCheck.reset();
}

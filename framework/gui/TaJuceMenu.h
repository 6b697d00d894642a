#pragma once

#include "framework/gui/TaJuceUpdateCheck.h"

#include <functional>
#include <memory>
#include <optional>

class TaJuceEditorBase;

// The framework's in-window menu. Its screens talk to the maker's web server
// through the members here: hot links and the feedback page open in the
// desktop's browser; the update check asks the server in the background and
// reports when the answer is there. Links are built from the web-address
// setting and escaped values, and opened with an argument list, never a shell.
// Message thread only.
class TaJuceMenu
{
public:
    // Starts a program from an argument list; the stand-in of tests records it.
    using ProcessStarter = std::function<bool(const juce::StringArray& arguments)>;

    TaJuceMenu();
    virtual ~TaJuceMenu();

    // The editor whose canvas shows the menu; null until the editor sets it.
    void setEditor(TaJuceEditorBase* editor) { m_pEditor = editor; }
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
    // "VST3" in this plug-in.
    static juce::String getPluginFormatName();
    static juce::URL getHotlinkAddress(const juce::String& hotlinkId);
    bool openInBrowser(const juce::String& url);

    TaJuceEditorBase* m_pEditor = nullptr;
    ProcessStarter m_fnStartProcess;
    int m_nWebTimeoutMs = TaJuceWebRequest::knDefaultTimeoutMs;
    std::unique_ptr<TaJuceUpdateCheck> m_pUpdateCheck;

    JUCE_DECLARE_NON_COPYABLE(TaJuceMenu)
};

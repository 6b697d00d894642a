/*
 * Opens, queries and drives the editors of an InProcessSession. openAll creates and shows one
 * editor per instance at a grid position; the lookups walk an editor's component tree by name. The
 * play functions alternate audio processing with short runs of the message loop, and the grab
 * functions read the windows back from the X server through ScreenGrabber.
 */
#include "support/SessionWindows.h"

#include "framework/controls/TaJuceButton.h"

namespace
{
// Depth first and parent before children: the first match in that order wins, so a duplicate name
// deeper in the tree is never returned.
juce::Component* findByName(juce::Component& c, const juce::String& name)
{
    if (c.getName() == name)
        return &c;
    for (auto* child : c.getChildren())
        if (auto* found = findByName(*child, name))
            return found;
    return nullptr;
}

// Two windows a row, each 440 x 360 apart, so none covers another at the default size.
juce::Point<int> windowPosition(int instance)
{
    // Instance 3 sits at (450, 370): column 3 % 2 = 1, row 3 / 2 = 1.
    return { 10 + (instance % 2) * 440, 10 + (instance / 2) * 360 };
}
}

SessionWindows::SessionWindows(InProcessSession& session) : m_session(session) {}

SessionWindows::~SessionWindows()
{
    closeAll();
}

void SessionWindows::openAll()
{
    // Starting at the number already open lets a second call open only instances added since.
    for (int i = (int) m_editors.size(); i < m_session.getNumInstances(); ++i)
    {
        // As a host opens a plug-in's view.
        std::unique_ptr<juce::AudioProcessorEditor> editor(m_session.getProcessor(i).createEditorIfNeeded());
        jassert(editor != nullptr);
        editor->setTopLeftPosition(windowPosition(i));
        // addToDesktop gives the editor its own top-level window with no style flags.
        editor->addToDesktop(0);
        editor->setVisible(true);
        m_editors.push_back(std::move(editor));
    }
}

void SessionWindows::closeAll()
{
    // The host closes the views before it deletes the instances.
    while (! m_editors.empty())
        m_editors.pop_back();
    // Running the loop briefly lets messages posted while the editors were destroyed be handled
    // before the session goes.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}

juce::Component* SessionWindows::find(int instance, const juce::String& name) const
{
    return findByName(getEditor(instance), name);
}

juce::String SessionWindows::getCaption(int instance, const juce::String& buttonName) const
{
    auto* button = dynamic_cast<TaJuceButton*>(find(instance, buttonName));
    if (button == nullptr)
        return {};
    // The button's text is read under its m_csRender lock, the same critical section the button
    // guards its rendering with.
    const juce::ScopedLock lock(button->m_csRender);
    return button->getText(button->getCurrentImageNum());
}

juce::Point<int> SessionWindows::getScreenCentre(int instance, const juce::String& name) const
{
    auto* c = find(instance, name);
    // A name that is not found gives (0, 0), not an error.
    return c != nullptr ? c->getScreenBounds().getCentre() : juce::Point<int>();
}

bool SessionWindows::isShowing(int instance, const juce::String& name) const
{
    auto* c = find(instance, name);
    return c != nullptr && c->isShowing();
}

void SessionWindows::playSlice(int numSamples, int sliceMs)
{
    m_session.play(numSamples);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(sliceMs);
}

void SessionWindows::playAudioOnlySlice(int numSamples, int sliceMs)
{
    m_session.processAudioOnly(numSamples);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(sliceMs);
}

bool SessionWindows::playUntil(const std::function<bool()>& done, int samplesPerSlice, int timeoutMs, bool withTimers)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! done())
    {
        // The timeout is checked only after done() has failed, so a condition that already holds
        // returns true even when the time is up.
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        if (withTimers)
            playSlice(samplesPerSlice);
        else
            playAudioOnlySlice(samplesPerSlice);
    }
    return true;
}

GrabbedFrame SessionWindows::grab(int instance) const
{
    return ScreenGrabber::grab(getEditor(instance).getScreenBounds());
}

bool SessionWindows::waitUntilDrawn(int instance, int timeoutMs) const
{
    return FrameGrabber::waitUntil(
        [&] {
            const auto frame = grab(instance);
            // Only red, green and blue are tested; alpha is always 255. An empty frame from a
            // failed grab counts as not yet drawn, so waiting goes on.
            for (size_t i = 0; i < frame.rgba.size(); i += 4)
                if (frame.rgba[i] != 0 || frame.rgba[i + 1] != 0 || frame.rgba[i + 2] != 0)
                    return true;
            return false;
        },
        timeoutMs);
}

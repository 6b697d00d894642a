/*
 * Lets diagnostics tests control their inputs and collect their output. FakeDiagnosticsInput
 * installs itself as the diagnostics input for its lifetime and answers keys, modifiers, mouse
 * position, clock and OpenGL strings from values the test sets. The key set and driver strings sit
 * behind a mutex and the scalar values are atomics, so the render thread can read while the test
 * thread writes. storeDebugInteger writes an integer entry straight into the preferences file.
 * DiagnosticsTestEditor records each diagnostics string it draws, and takeTexts drains that
 * record.
 */
#pragma once

#include "framework/gui/TaJuceDiagnostics.h"
#include "framework/platform/TaJucePreferencesStore.h"
#include "framework/processor/TaJucePersistentStorage.h"
#include "support/GuiTestEditor.h"

#include <mutex>
#include <set>
#include <vector>

// Keys, modifiers, mouse, clock and driver texts for the diagnostics, set by
// the test instead of read from the devices. Installed for its lifetime.
class FakeDiagnosticsInput : public TaJuceDiagnosticsInput
{
public:
    FakeDiagnosticsInput() { TaJuceDiagnosticsInput::set(this); }
    // This sets the input to null even if another fake was installed after this one, so only one
    // should exist at a time.
    ~FakeDiagnosticsInput() override { TaJuceDiagnosticsInput::set(nullptr); }

    bool isKeyDown(int keyCode) override
    {
        const std::lock_guard<std::mutex> l(m_mutex);
        return m_keys.count(keyCode) != 0;
    }
    juce::ModifierKeys getModifiers() override { return juce::ModifierKeys(m_nModifiers.load()); }
    juce::Point<int> getMouseScreenPosition() override { return { m_nMouseX.load(), m_nMouseY.load() }; }
    juce::int64 getCurrentTimeMillis() override { return m_nTime.load(); }
    juce::String getOpenGLString(GLenum name) override
    {
        const std::lock_guard<std::mutex> l(m_mutex);
        switch (name)
        {
            // Version and extensions come from setDriver. Vendor and renderer are fixed, and any
            // other name gives an empty string.
            case juce::gl::GL_VERSION: return m_strVersion;
            case juce::gl::GL_VENDOR: return "Test Vendor";
            case juce::gl::GL_RENDERER: return "Test Renderer";
            case juce::gl::GL_EXTENSIONS: return m_strExtensions;
            default: return {};
        }
    }

    void setKey(int keyCode, bool down)
    {
        const std::lock_guard<std::mutex> l(m_mutex);
        if (down)
            m_keys.insert(keyCode);
        else
            m_keys.erase(keyCode);
    }
    void setModifiers(int flags) { m_nModifiers = flags; }
    // The two coordinates are stored separately, so a concurrent reader can see the new x together
    // with the old y.
    void setMouse(int x, int y) { m_nMouseX = x; m_nMouseY = y; }
    void setDriver(const juce::String& version, const juce::String& extensions)
    {
        const std::lock_guard<std::mutex> l(m_mutex);
        m_strVersion = version;
        m_strExtensions = extensions;
    }

    // This field is public, so tests set the clock on it directly.
    std::atomic<juce::int64> m_nTime { 0 };

private:
    std::mutex m_mutex;
    std::set<int> m_keys;
    std::atomic<int> m_nModifiers { 0 }, m_nMouseX { -1000 }, m_nMouseY { -1000 };
    juce::String m_strVersion { "4.5 (Compatibility Profile) Mesa" };
    juce::String m_strExtensions { "GL_ARB_multitexture GL_ARB_texture_non_power_of_two" };
};

// Stores per-user integers as the user would, by editing the preferences
// file (the plug-in never writes integers). Point HOME at a temporary folder first.
inline void storeDebugInteger(const juce::String& key, const juce::String& value)
{
    const auto file = TaJucePreferencesStore(TaJucePersistentStorage::getDomain()).getFile();
    auto xml = juce::parseXML(file);
    // If the file is missing or cannot be parsed, a new "preferences" root is started.
    if (xml == nullptr)
        xml = std::make_unique<juce::XmlElement>("preferences");
    for (auto* e : xml->getChildIterator())
        if (e->getStringAttribute("key") == key)
        {
            // Only the first entry with this key is removed before the new one is added, so
            // storing the same key again replaces it.
            xml->removeChildElement(e, true);
            break;
        }
    auto* entry = xml->createNewChildElement("entry");
    entry->setAttribute("key", key);
    entry->setAttribute("type", "integer");
    entry->setAttribute("value", value);
    // A fresh temporary home may not have the folder yet, and the write needs it.
    file.getParentDirectory().createDirectory();
    file.replaceWithText(xml->toString());
}

// A test editor that keeps every diagnostics text the pass draws.
class DiagnosticsTestEditor : public GuiTestEditor
{
public:
    struct Text
    {
        juce::Rectangle<int> area;
        juce::String text;
        juce::Colour colour;
        bool alignRight;
    };

    using GuiTestEditor::GuiTestEditor;

    // Render thread.
    void drawDiagnosticsString(const juce::Rectangle<int>& r, const juce::String& text, juce::Colour colour,
                               bool alignRight) override
    {
        {
            const std::lock_guard<std::mutex> l(m_textMutex);
            m_texts.push_back({ r, text, colour, alignRight });
        }
        // The text is recorded before the base class draws it, so a capture happens even if
        // drawing does nothing visible.
        GuiTestEditor::drawDiagnosticsString(r, text, colour, alignRight);
    }

    std::vector<Text> takeTexts()
    {
        const std::lock_guard<std::mutex> l(m_textMutex);
        // The exchange leaves the record empty, so each call returns only the texts drawn since
        // the last call.
        return std::exchange(m_texts, {});
    }

private:
    std::mutex m_textMutex;
    std::vector<Text> m_texts;
};

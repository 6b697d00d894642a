#pragma once

#include <JuceHeader.h>

// One per-user preferences domain kept as one file,
// ~/.config/TAVIK Audio/<domain>.xml. It stands in for the per-user
// preferences service another platform offers, so it behaves like one:
// every write reaches the disk at once, a write is atomic (a crash leaves the
// old or the new file, never a half-written one), concurrent writers in this
// process or in another one do not lose each other's updates, and a damaged
// file costs only its own values (it is kept aside as "<file>.corrupt" when
// the next write replaces it, so the user can still recover it).
//
// File format (UTF-8 XML, hand-editable, one entry per key):
//   <preferences>
//     <entry key="TJDEFAULT_PRESET_FILE" type="string" value="My Preset"/>
//     <entry key="ExportSupport" type="binary" value="AACAPw=="/>   (base64)
//     <entry key="ShowDebugFeatures" type="integer" value="1"/>
//   </preferences>
// Entries of other types, and other attributes, are kept untouched on writes.
//
// Reads take no lock (a reader sees the old or the new file whole), so they
// may run on the message thread or the render thread; they still read the
// disk, so they never belong on the audio thread.
class TaJucePreferencesStore
{
public:
    // The domain names the file; it must be a plain file name (no separators).
    explicit TaJucePreferencesStore(const juce::String& domain);

    // Where this domain's file lives (whether or not it exists yet).
    juce::File getFile() const;

    // Each reader returns false, leaving its output alone, when the key is
    // missing or holds a value of another type or a malformed value.
    bool readString(const juce::String& key, juce::String& value) const;
    bool readBinary(const juce::String& key, juce::MemoryBlock& data) const;
    // Integers are set from outside the plug-in (nothing here writes them);
    // a value outside the signed 32-bit range counts as malformed.
    bool readInteger(const juce::String& key, int& value) const;

    // Writers return false (after a log line) when the file could not be
    // written; the file on disk then still holds what it held before.
    bool writeString(const juce::String& key, const juce::String& value);
    bool writeBinary(const juce::String& key, const void* pData, size_t nNumBytes);
    bool remove(const juce::String& key);

private:
    struct Loaded;

    Loaded load() const;
    juce::String readEntry(const juce::String& key, const char* szType, bool& bFound) const;
    bool writeEntry(const juce::String& key, const char* szType, const juce::String& value);

    // Read-modify-write of the whole file under the process-wide and the
    // cross-process lock. fnChange returns false when it changed nothing.
    bool modify(const std::function<bool(juce::XmlElement& root)>& fnChange);
    bool moveDamagedFileAside() const;
    bool writeAtomically(const juce::String& text, int nFolderFd) const;
    void reportDamaged(const juce::String& error) const;
    void logError(const juce::String& what) const;

    juce::String m_strDomain;
    juce::File m_fileStore;
    bool m_bValidDomain = false;
};

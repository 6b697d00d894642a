#pragma once

#include <JuceHeader.h>

#include "framework/processor/TaJuceParam.h"

class TaJuceProcessorBase;

// One preset on disk: a named set of host-parameter values, the product's own
// state and free tags, stored as a small XML document with the extension
// ".tvp". It knows where its file lives, reads and writes the format, takes
// the values from its processor and gives them back, and converts between the
// name the user sees and the name used on disk.
class TaJucePresetFile
{
public:
    // Preset files are small; anything larger is not one of ours.
    static constexpr juce::int64 knMaxFileBytes = 4 * 1024 * 1024;

    TaJucePresetFile();
    TaJucePresetFile(TaJuceProcessorBase* processor, const juce::String& folder, const juce::String& name);
    TaJucePresetFile(const TaJucePresetFile& other);
    TaJucePresetFile& operator=(const TaJucePresetFile& other);
    ~TaJucePresetFile();

    // Points the object at (processor, folder, name). Values, tags and product
    // data are kept; the four outcome flags are cleared.
    void init(TaJuceProcessorBase* processor, const juce::String& folder, const juce::String& name);

    // The installed base folder when the folder is a read-only one, else the user's.
    juce::File getBaseFolder() const;
    // The preset's folder and file. An invalid File when the folder or name
    // would lead outside the preset folders (logged).
    juce::File getSubFolder() const;
    juce::File getFile() const;

    // Takes the processor's current values and product data.
    bool readFrom();
    // Writes the file (through a temporary file in the same folder, renamed
    // over the old one) and names the processor's current program after the
    // preset. A failed write is logged and leaves the program's name alone.
    bool save();
    // Takes the values of a parsed preset document; false for no document or
    // another root. Nothing is applied to the processor.
    bool load(std::unique_ptr<juce::XmlElement> xml);
    // Gives the loaded values and product data to the processor.
    bool writeTo();

    // Reads a preset file with the outside-input checks; null (logged) when
    // it is damaged or too large, null (silently) when it does not exist.
    static std::unique_ptr<juce::XmlElement> readDocument(const juce::File& file);

    // Display name <-> file name. The eleven characters / \ < > | : * ? " ( )
    // become "&" and two hex digits; other characters outside a safe set are
    // dropped (and do not come back).
    static juce::String convertDisplayToFilename(const juce::String& display);
    static juce::String convertFilenameToDisplay(const juce::String& filename);

    // True when a folder or preset name in file-name form stays inside its
    // base folder: not "." or "..", no separator, not absolute. The empty
    // name (the base folder itself) is fine. Refusals are logged with what.
    static bool isSafeName(const juce::String& fileNameForm, const juce::String& what);

    TaJuceProcessorBase* getProcessor() const { return m_processor; }
    const juce::String& getName() const { return m_name; }
    const juce::String& getFolder() const { return m_folder; }
    bool isSaved() const { return m_saved; }
    bool isLoaded() const { return m_loaded; }
    bool isCaptured() const { return m_captured; }
    bool isApplied() const { return m_applied; }
    int getFileVersion() const { return m_fileVersion; }
    void setFileVersion(int version) { m_fileVersion = version; }
    SParamSet& getValues() { return *m_values; }
    const SParamSet& getLoadedValues() const { return *m_loadedValues; }
    const juce::MemoryBlock& getSpecificData() const { return m_specificData; }
    void setSpecificData(const juce::MemoryBlock& data) { m_specificData = data; }
    const juce::StringArray& getTags() const { return m_tags; }
    void setTags(const juce::StringArray& tags) { m_tags = tags; }

private:
    // The document the file holds, built from the current fields.
    std::unique_ptr<juce::XmlElement> createDocument();

    TaJuceProcessorBase* m_processor = nullptr;
    juce::String m_name;
    juce::String m_folder;
    bool m_saved = false;
    bool m_loaded = false;
    bool m_captured = false;
    bool m_applied = false;
    juce::int32 m_fileVersion = -1;
    // Held on the heap: each set is tens of kilobytes and presets are copied by value.
    std::unique_ptr<SParamSet> m_values;
    std::unique_ptr<SParamSet> m_loadedValues;
    juce::MemoryBlock m_specificData;
    juce::StringArray m_tags;

    JUCE_LEAK_DETECTOR(TaJucePresetFile)
};

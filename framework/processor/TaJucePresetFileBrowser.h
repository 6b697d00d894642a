#pragma once

#include <JuceHeader.h>

#include "framework/processor/TaJucePresetFile.h"

class TaJuceProcessorBase;

// Where preset files live and how folders and presets are listed. Presets sit
// one folder below a base folder: read-only folders (registered by the
// product) under the installed base folder, every other folder under the
// user's. The empty folder name is the user base folder itself.
//
// Everything here runs on the message thread, except that hosts may build
// processors on other threads: the read-only folder list, which every
// processor's constructor sets, is guarded by a lock.
class TaJucePresetFileBrowser
{
public:
    TaJucePresetFileBrowser() = delete;

    using ReadonlyFolder = std::pair<juce::String, bool>;

    static void setReadonlyFolders(const juce::Array<ReadonlyFolder>& folders);
    static juce::Array<ReadonlyFolder> getReadonlyFolders();
    static bool isReadonlyFolder(const juce::String& name);

    // ~/.config/TAVIK Audio/Presets/<registry path>, then the processor's hook.
    static juce::File getUserBaseFolder(TaJuceProcessorBase* processor);
    // <installed root>/TAVIK Audio/<registry path>/Presets, then the processor's hook.
    static juce::File getInstalledBaseFolder(TaJuceProcessorBase* processor);

    // Folder display names: the read-only ones first, in registration order,
    // then the user's sorted ignoring case. The first listing of an empty
    // user base folder creates "User" there.
    static juce::StringArray getFolders(TaJuceProcessorBase* processor);
    // Preset display names of a folder, in file order.
    static juce::StringArray getNamesInFolder(TaJuceProcessorBase* processor, const juce::String& folder);
    // Creates a user folder (and the base folders it needs); false for a
    // read-only name, an unsafe name or a failure.
    static bool createFolder(TaJuceProcessorBase* processor, const juce::String& name);

    // Every preset of the folder; index is the position of the one named, or -1.
    static juce::Array<TaJucePresetFile> findPresetFile(TaJuceProcessorBase* processor, const juce::String& folder,
                                                        const juce::String& name, int& index);
    static TaJucePresetFile getPresetFile(TaJuceProcessorBase* processor, const juce::String& folder,
                                          const juce::String& name);
    // Step inside the folder, wrapping at either end.
    static TaJucePresetFile getNextPresetFile(TaJuceProcessorBase* processor, const juce::String& folder,
                                              const juce::String& name);
    static TaJucePresetFile getPrevPresetFile(TaJuceProcessorBase* processor, const juce::String& folder,
                                              const juce::String& name);
    // "Default" in the top folder; index -1 (and the first preset) when there is none.
    static TaJucePresetFile getDefaultPresetFile(TaJuceProcessorBase* processor, int& index);
    // The first preset of the first folder, or an empty one.
    static TaJucePresetFile firstPresetFile(TaJuceProcessorBase* processor);

private:
    static juce::File getFolderOnDisk(TaJuceProcessorBase* processor, const juce::String& folder);
    static TaJucePresetFile choose(TaJuceProcessorBase* processor, const juce::String& folder,
                                   const juce::String& name, int step);

    // Written while processors are constructed; read and written under
    // getReadonlyFoldersLock().
    static juce::Array<ReadonlyFolder> m_readonlyFolders;
    static juce::CriticalSection& getReadonlyFoldersLock();
};

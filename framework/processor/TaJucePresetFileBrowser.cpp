/*
 * Finds preset folders on disk and lists, creates and steps through the presets in them. A
 * folder's display name is converted to its file-name form and checked before any path is built. A
 * name in the registered read-only list resolves under the installed base folder; any other name
 * resolves under the user base folder. The listings feed findPresetFile, which choose uses to pick
 * a preset by offset, with firstPresetFile as the fallback when nothing matches. The read-only
 * list is one static array shared by every processor and is read and written only under a
 * function-local lock.
 */
#include "framework/processor/TaJucePresetFileBrowser.h"

#include "framework/platform/TaJucePlatform.h"
#include "framework/processor/TaJucePersistentStorage.h"
#include "framework/processor/TaJuceProcessorBase.h"

juce::Array<TaJucePresetFileBrowser::ReadonlyFolder> TaJucePresetFileBrowser::m_readonlyFolders;

juce::CriticalSection& TaJucePresetFileBrowser::getReadonlyFoldersLock()
{
    // Function-local: ready whichever static initialiser or thread comes first.
    static juce::CriticalSection s_lock;
    return s_lock;
}

void TaJucePresetFileBrowser::setReadonlyFolders(const juce::Array<ReadonlyFolder>& folders)
{
    const juce::ScopedLock lock(getReadonlyFoldersLock());
    // Replaces the whole list, so the most recent caller's list is the one that stands.
    m_readonlyFolders = folders;
}

juce::Array<TaJucePresetFileBrowser::ReadonlyFolder> TaJucePresetFileBrowser::getReadonlyFolders()
{
    const juce::ScopedLock lock(getReadonlyFoldersLock());
    // Returns a copy, so callers such as getFolders can iterate without holding the lock.
    return m_readonlyFolders;
}

bool TaJucePresetFileBrowser::isReadonlyFolder(const juce::String& name)
{
    const juce::ScopedLock lock(getReadonlyFoldersLock());
    // Only the name part of each pair is compared, case-sensitively; the bool part plays no role
    // here.
    for (const auto& folder : m_readonlyFolders)
        if (folder.first == name)
            return true;
    return false;
}

juce::File TaJucePresetFileBrowser::getUserBaseFolder(TaJuceProcessorBase* processor)
{
    const auto base = TaJucePlatform::getUserVendorFolder().getChildFile("Presets")
                          .getChildFile(TaJucePersistentStorage::getRegistryPath());
    // The processor hook may redirect the base folder; with a null processor the default path is
    // used as it is.
    return processor != nullptr ? processor->getPresetFileBaseFolder(base) : base;
}

juce::File TaJucePresetFileBrowser::getInstalledBaseFolder(TaJuceProcessorBase* processor)
{
    const juce::File base(TaJucePersistentStorage::getInstalledFilePath("Presets"));
    return processor != nullptr ? processor->getPresetFileBaseFolder(base) : base;
}

juce::File TaJucePresetFileBrowser::getFolderOnDisk(TaJuceProcessorBase* processor, const juce::String& folder)
{
    const auto name = TaJucePresetFile::convertDisplayToFilename(folder);
    // An unsafe name yields an empty File, and getNamesInFolder tests for exactly that.
    if (! TaJucePresetFile::isSafeName(name, "folder name"))
        return {};
    // The read-only test uses the file-name form, so a read-only folder always resolves under the
    // installed base.
    const auto base = isReadonlyFolder(name) ? getInstalledBaseFolder(processor) : getUserBaseFolder(processor);
    // An empty folder name maps to the base folder itself; getDefaultPresetFile relies on this to
    // search the top folder.
    return name.isEmpty() ? base : base.getChildFile(name);
}

juce::StringArray TaJucePresetFileBrowser::getFolders(TaJuceProcessorBase* processor)
{
    juce::StringArray folders;
    const auto base = getUserBaseFolder(processor);
    // Only direct subfolders of the user base are listed, skipping hidden ones; read-only folders
    // live under the installed base and are added below.
    for (const auto& folder : base.findChildFiles(juce::File::findDirectories | juce::File::ignoreHiddenFiles, false, "*"))
        folders.add(TaJucePresetFile::convertFilenameToDisplay(folder.getFileName()));

    if (folders.isEmpty())
        createFolder(processor, "User");

    // Sorts ignoring case.
    folders.sort(true);
    const auto readonlyFolders = getReadonlyFolders();
    for (int k = 0; k < readonlyFolders.size(); ++k)
    {
        // Each read-only name is removed, in case a user folder has the same name, and then placed
        // at position k. For example, user folders [a, b] with read-only [F1, F2] give [F1, F2, a,
        // b].
        folders.removeString(readonlyFolders.getReference(k).first);
        folders.insert(k, readonlyFolders.getReference(k).first);
    }
    return folders;
}

juce::StringArray TaJucePresetFileBrowser::getNamesInFolder(TaJuceProcessorBase* processor, const juce::String& folder)
{
    juce::StringArray names;
    const auto onDisk = getFolderOnDisk(processor, folder);
    // The folder name was unsafe, so the list stays empty.
    if (onDisk == juce::File())
        return names;

    auto files = onDisk.findChildFiles(juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*.tvp");
    // Files are sorted by path so the order is the same between calls, and stepping with choose
    // stays predictable.
    files.sort();
    for (const auto& file : files)
    {
        // A file named only ".tvp" would have an empty display name, so it is skipped.
        if (file.getFileName() == ".tvp")
            continue;
        names.add(TaJucePresetFile::convertFilenameToDisplay(file.getFileNameWithoutExtension()));
    }
    return names;
}

bool TaJucePresetFileBrowser::createFolder(TaJuceProcessorBase* processor, const juce::String& name)
{
    // Both the display form and the file-name form are checked against the read-only list.
    if (isReadonlyFolder(name))
        return false;
    const auto fileName = TaJucePresetFile::convertDisplayToFilename(name);
    if (fileName.isEmpty() || isReadonlyFolder(fileName) || ! TaJucePresetFile::isSafeName(fileName, "folder name"))
        return false;

    // createDirectory also creates any missing parent folders; a failure is logged with the
    // display name.
    const auto result = getUserBaseFolder(processor).getChildFile(fileName).createDirectory();
    if (result.failed())
        juce::Logger::writeToLog("Preset: could not create the folder \"" + name + "\": " + result.getErrorMessage());
    return result.wasOk();
}

juce::Array<TaJucePresetFile> TaJucePresetFileBrowser::findPresetFile(TaJuceProcessorBase* processor,
                                                                      const juce::String& folder,
                                                                      const juce::String& name, int& index)
{
    // Stays -1 unless a listed name matches.
    index = -1;
    juce::Array<TaJucePresetFile> presets;
    const auto wanted = TaJucePresetFile::convertDisplayToFilename(name);
    for (const auto& found : getNamesInFolder(processor, folder))
    {
        presets.add(TaJucePresetFile(processor, folder, found));
        // Names are matched in file-name form, so display variants of one name match. If several
        // match, the last one wins.
        if (TaJucePresetFile::convertDisplayToFilename(found) == wanted)
            index = presets.size() - 1;
    }
    return presets;
}

TaJucePresetFile TaJucePresetFileBrowser::choose(TaJuceProcessorBase* processor, const juce::String& folder,
                                                 const juce::String& name, int step)
{
    int index = -1;
    const auto presets = findPresetFile(processor, folder, name, index);
    const int n = presets.size();
    // An empty or unsafe folder falls back to the first preset of the first folder.
    if (n == 0)
        return firstPresetFile(processor);
    // Adding n keeps the sum non-negative when step is -1. With n=5: index 4, step 1 gives
    // (4+1+5)%5=0; index 0, step -1 gives 4. A name that is not found selects position 0.
    const int position = index >= 0 ? (index + step + n) % n : 0;
    return presets.getReference(position);
}

TaJucePresetFile TaJucePresetFileBrowser::getPresetFile(TaJuceProcessorBase* processor, const juce::String& folder,
                                                        const juce::String& name)
{
    return choose(processor, folder, name, 0);
}

TaJucePresetFile TaJucePresetFileBrowser::getNextPresetFile(TaJuceProcessorBase* processor, const juce::String& folder,
                                                            const juce::String& name)
{
    return choose(processor, folder, name, 1);
}

TaJucePresetFile TaJucePresetFileBrowser::getPrevPresetFile(TaJuceProcessorBase* processor, const juce::String& folder,
                                                            const juce::String& name)
{
    return choose(processor, folder, name, -1);
}

TaJucePresetFile TaJucePresetFileBrowser::getDefaultPresetFile(TaJuceProcessorBase* processor, int& index)
{
    // The empty folder name makes getFolderOnDisk search the user base folder itself.
    const auto presets = findPresetFile(processor, {}, "Default", index);
    return index >= 0 ? presets.getReference(index) : firstPresetFile(processor);
}

TaJucePresetFile TaJucePresetFileBrowser::firstPresetFile(TaJuceProcessorBase* processor)
{
    // getFolders may create the "User" folder when the user base folder has no folders.
    const auto folders = getFolders(processor);
    if (! folders.isEmpty())
    {
        const auto names = getNamesInFolder(processor, folders[0]);
        if (! names.isEmpty())
            return TaJucePresetFile(processor, folders[0], names[0]);
    }
    // Nothing was found, so the preset has an empty folder and name.
    return TaJucePresetFile(processor, {}, {});
}

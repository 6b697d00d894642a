// Preset files backing the programs, and the stored defaults with the
// start-up sequence that migrates them into the "Default" preset file.

#include "framework/processor/TaJuceProcessorBase.h"

#include "framework/processor/TaJucePersistentStorage.h"
#include "framework/processor/TaJucePresetFileBrowser.h"

#include <cmath>

namespace
{
// A stored default of this value counts as none.
constexpr float kfNoStoredDefault = -1e8f;

// Each stored default is keyed by this prefix plus the parameter's display name; the folder and
// file keys hold the default preset's location.
const char* const kszDefaultKeyPrefix = "TJDEFAULT ";
const char* const kszDefaultPresetFolderKey = "TJDEFAULT_PRESET_FOLDER";
const char* const kszDefaultPresetFileKey = "TJDEFAULT_PRESET_FILE";

bool isSafePreset(const juce::String& folder, const juce::String& name)
{
    // Both folder and name are checked in their filename form, the form used on disk.
    return TaJucePresetFile::isSafeName(TaJucePresetFile::convertDisplayToFilename(folder), "folder name")
           && TaJucePresetFile::isSafeName(TaJucePresetFile::convertDisplayToFilename(name), "preset name");
}

juce::String twoDigits(int n)
{
    // Pads to two digits: 7 gives "07", and 12 stays "12".
    return n < 10 ? "0" + juce::String(n) : juce::String(n);
}
} // namespace

//==============================================================================
bool TaJuceProcessorBase::loadCurrentlyActivePreset()
{
    // checkAndModifyPreset may adjust the document before it is applied; a document that failed to
    // read is passed to load unchanged.
    auto xml = TaJucePresetFile::readDocument(m_currentPresetFile.getFile());
    if (xml != nullptr)
        checkAndModifyPreset(xml);
    return m_currentPresetFile.load(std::move(xml));
}

bool TaJuceProcessorBase::loadAndWriteCurrentlyActivePreset()
{
    const bool loaded = loadCurrentlyActivePreset();
    // The preset is written back whether or not it loaded; only the load result is returned.
    m_currentPresetFile.writeTo();
    return loaded;
}

bool TaJuceProcessorBase::setCurrentlyActivePreset(const juce::String& folder, const juce::String& name)
{
    // Unsafe names are refused before the active preset changes.
    if (! isSafePreset(folder, name))
        return false;

    m_currentPresetFile.init(this, folder, name);
    const bool loaded = loadAndWriteCurrentlyActivePreset();

    // A preset written by another parameter map: map the applied values
    // forward and keep the mapped ones as the preset's.
    if (getParamMapVersion() != m_currentPresetFile.getFileVersion())
    {
        // The parameters are mapped to the current version, and the preset's stored values and
        // version are then updated to match.
        performParamMappingToNextVersion(m_currentPresetFile.getFileVersion());
        auto& values = m_currentPresetFile.getValues();
        for (int i = 0; i < juce::jmin(getNumParameters(), knMaxParamsPerSet); ++i)
            values.params[i].value = getParam(i).value.get();
        m_currentPresetFile.setFileVersion(getParamMapVersion());
    }
    return loaded;
}

bool TaJuceProcessorBase::setFirstPresetCurrentlyActive()
{
    // Asks the browser for a preset with an empty folder and name, then loads and writes it.
    m_currentPresetFile = TaJucePresetFileBrowser::getPresetFile(this, {}, {});
    return loadAndWriteCurrentlyActivePreset();
}

void TaJuceProcessorBase::setCurrentlyActiveToNextPreset()
{
    // Moving to the next or previous preset only selects it; nextPresetFile and prevPresetFile
    // also load it.
    m_currentPresetFile = TaJucePresetFileBrowser::getNextPresetFile(this, m_currentPresetFile.getFolder(),
                                                                     m_currentPresetFile.getName());
}

void TaJuceProcessorBase::setCurrentlyActiveToPreviousPreset()
{
    m_currentPresetFile = TaJucePresetFileBrowser::getPrevPresetFile(this, m_currentPresetFile.getFolder(),
                                                                     m_currentPresetFile.getName());
}

bool TaJuceProcessorBase::nextPresetFile()
{
    setCurrentlyActiveToNextPreset();
    return loadAndWriteCurrentlyActivePreset();
}

bool TaJuceProcessorBase::prevPresetFile()
{
    setCurrentlyActiveToPreviousPreset();
    return loadAndWriteCurrentlyActivePreset();
}

void TaJuceProcessorBase::setupDefaultPreset()
{
    // A product without preset files has no folders to look in (and none to create).
    if (! m_bUsesPresetFiles)
        return;

    int index = -1;
    // Looks for "Default" in the base folder; when it is not found, the first preset is used.
    TaJucePresetFileBrowser::findPresetFile(this, {}, "Default", index);
    if (index < 0)
        setFirstPresetCurrentlyActive();
    else
        setDefaultCurrentlyActive();
}

void TaJuceProcessorBase::setDefaultCurrentlyActive()
{
    int index = -1;
    m_currentPresetFile = TaJucePresetFileBrowser::getDefaultPresetFile(this, index);
    // The preset is loaded only when the browser found a default; otherwise the selection changes
    // without a load.
    if (index >= 0)
        loadAndWriteCurrentlyActivePreset();
}

bool TaJuceProcessorBase::saveDefaultPresetFile()
{
    TaJucePresetFile preset(this, {}, "Default");

    // The user base folder may not exist yet at the first construction.
    const auto folder = preset.getSubFolder();
    if (folder == juce::File())
        return false;
    // In JUCE, createDirectory also succeeds when the folder already exists.
    const auto created = folder.createDirectory();
    if (created.failed())
    {
        juce::Logger::writeToLog("Preset: could not create the preset folder " + folder.getFullPathName().quoted()
                                 + ": " + created.getErrorMessage());
        return false;
    }

    // Both the read and the save must succeed for the migration to count as done.
    return preset.readFrom() && preset.save();
}

bool TaJuceProcessorBase::hasParameterChangedFromMostRecentPreset()
{
    const auto& loaded = m_currentPresetFile.getLoadedValues();
    for (int i = 0; i < juce::jmin(getNumParameters(), knMaxParamsPerSet); ++i)
    {
        const float presetValue = loaded.params[i].value;
        // A loaded value of -1 or less, or NaN, fails the test and is treated as not in the
        // preset. Excluded and unindicated parameters are ignored.
        if (! (presetValue > -1.0f) || isExcludedFromPreset(i) || ! shouldParamChangeBeIndicated(i))
            continue;
        // Differences up to 1e-6 count as equal, so rounding from storage is not reported as a
        // change.
        if (std::abs(getParam(i).value - presetValue) > 1e-6f)
            return true;
    }
    return false;
}

bool TaJuceProcessorBase::restorePresetFileFromState(const juce::String& folder, const juce::String& file)
{
    if (! m_bUsesPresetFiles)
        return false;
    // A folder and a file are both required, except that the file "Default" is accepted with any
    // folder, including an empty one.
    if (! ((folder.isNotEmpty() && file.isNotEmpty()) || file == "Default"))
        return false;
    if (! isSafePreset(folder, file))
    {
        juce::Logger::writeToLog("Host state: the preset named in the state was refused; the active preset is kept");
        return false;
    }

    m_currentPresetFile.init(this, folder, file);
    // The preset is loaded but not written back; the load result is not used.
    loadCurrentlyActivePreset();
    return true;
}

//==============================================================================
void TaJuceProcessorBase::storeCurrentParamsAsDefault()
{
    for (int i = 0; i < getNumParameters(); ++i)
        TaJucePersistentStorage::StorePluginFloat(kszDefaultKeyPrefix + getParameterName(i), getParam(i).value);

    if (m_bUsesPresetFiles)
    {
        TaJucePersistentStorage::StorePluginString(kszDefaultPresetFolderKey, m_currentPresetFile.getFolder());
        TaJucePersistentStorage::StorePluginString(kszDefaultPresetFileKey,
                                                   TaJucePresetFile::convertFilenameToDisplay(m_currentPresetFile.getName()));
    }
}

bool TaJuceProcessorBase::restoreDefaultParams()
{
    bool applied = false;
    for (int i = 0; i < getNumParameters(); ++i)
    {
        float value = 0.0f;
        float stored = 0.0f;
        // The marker of "no default" is not a parameter value: only it passes unlogged.
        if (TaJucePersistentStorage::QueryStoredPluginFloat(kszDefaultKeyPrefix + getParameterName(i), stored)
            && stored != kfNoStoredDefault
            && TaJucePersistentStorage::QueryStoredPluginParamValue(kszDefaultKeyPrefix + getParameterName(i), value))
        {
            applied = true;
            // setParam notifies the host but does not force, so a default within the change
            // threshold of the current value is not applied.
            setParam(i, value, true, false);
        }
    }

    if (! m_bUsesPresetFiles)
        return applied;

    const auto file = TaJucePersistentStorage::QueryStoredPluginString(kszDefaultPresetFileKey);
    if (file.isNotEmpty())
    {
        const auto folder = TaJucePersistentStorage::QueryStoredPluginString(kszDefaultPresetFolderKey);
        if (isSafePreset(folder, file))
        {
            changeProgramName(getCurrentProgram(), file);
            updateHostDisplay();
            // The stored preset becomes the active file and names the current program, but it is
            // not loaded here.
            m_currentPresetFile.init(this, folder, file);
        }
        else
        {
            juce::Logger::writeToLog("Stored defaults: the default preset's folder or name was refused; the active preset is kept");
        }
    }
    // Reached only with preset files in use.
    m_nNumUserPrograms = 1;
    return applied;
}

bool TaJuceProcessorBase::hasRegDefaultParams()
{
    for (int i = 0; i < getNumParameters(); ++i)
    {
        float value = 0.0f;
        // One stored default that is not the marker is enough.
        if (TaJucePersistentStorage::QueryStoredPluginFloat(kszDefaultKeyPrefix + getParameterName(i), value)
            && value != kfNoStoredDefault)
            return true;
    }
    return false;
}

void TaJuceProcessorBase::deleteRegDefaultParams()
{
    for (int i = 0; i < getNumParameters(); ++i)
        TaJucePersistentStorage::DeleteStoredPluginValue(kszDefaultKeyPrefix + getParameterName(i));
}

void TaJuceProcessorBase::initialiseDefaultsAndPrograms()
{
    if (m_bUsesPresetFiles)
    {
        if (hasRegDefaultParams())
        {
            // With preset files, stored defaults are restored only when present. They are then
            // moved into the "Default" preset file.
            preRestoreDefaultParams();
            restoreDefaultParams();
            postRestoreDefaultParams();
            // The stored defaults go only once the file holding them exists.
            if (saveDefaultPresetFile())
                deleteRegDefaultParams();
            else
                juce::Logger::writeToLog("Stored defaults: the \"Default\" preset could not be written; "
                                         "the defaults stay stored for the next start");
        }
    }
    else
    {
        preRestoreDefaultParams();
        restoreDefaultParams();
        postRestoreDefaultParams();

        if (m_bInitialiseUserPrograms)
        {
            // User program names count from 1: with 3 factory programs and 1 user program, slot 4
            // gets "User01" and slot 5 "User02". Each slot takes the current parameter values.
            int k = 1;
            for (int p = m_nNumFactoryPrograms + m_nNumUserPrograms; p < knNumProgramSets; ++p, ++k)
            {
                if (p < 0)
                    continue;
                setParamSetFromParameters(m_programs[p]);
                const auto name = "User" + twoDigits(k);
                // Only the name assignment is locked; the name is built before the lock is taken.
                const juce::ScopedLock lock(m_programNameLock);
                m_programs[p].name = name;
            }
        }
        // Every slot after the factory programs is now a user program.
        m_nNumUserPrograms = knNumProgramSets - m_nNumFactoryPrograms;
    }

    // B starts as a copy of the current program. All change handlers then run, so every effect
    // matches the restored values.
    m_paramSetB = getProgramSet(getCurrentProgram());
    refreshAllParams();
}

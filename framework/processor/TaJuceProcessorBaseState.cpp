// Programs and the host state block: the framework's XML part in JUCE's
// binary wrapping, followed by the product's own bytes.

#include "framework/processor/TaJuceProcessorBase.h"

#include "framework/processor/TaJuceIdentity.h"
#include "framework/processor/TaJuceSafeXml.h"

#include <cmath>
#include <cstring>

namespace
{
// The framework part is a few tens of kilobytes; far larger text is not ours.
constexpr juce::int64 knMaxStateXmlBytes = 16 * 1024 * 1024;

// The newer-version warning is shown once per process.
std::atomic<bool> s_bOldVersionMessageShown { false };

// Carries no data: the warning text is built when the message is delivered, from the name
// getPluginShortName(-1) gives at that time.
class ShowOldVersionMessage : public juce::CallbackMessage
{
public:
    // The screen check comes before the flag is set, so a process with no display never uses up
    // the once-per-process warning, and a later restore with a display can still show it.
    void messageCallback() override
    {
        // A headless render, a scanner or a batch job has no screen to put a
        // box on (JUCE's alert window would crash without one): the log line
        // written when the state was read is all they get.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            return;
        // exchange sets the flag and returns its old value, so if several messages were posted
        // before any ran (the load in checkParamMapVersionCompatibility only filters), only the
        // first delivered one shows a box.
        if (s_bOldVersionMessageShown.exchange(true))
            return;

        juce::NativeMessageBox::showMessageBoxAsync(
            juce::MessageBoxIconType::WarningIcon, "WARNING",
            "This session was saved with a newer version of " + getPluginShortName(-1)
                + " than the one you have installed. " + "You may lose session data if saving out with this plugin. "
                + "Please update to the latest version.");
    }
};

// Pads to two digits for the fallback program names: getProgramName passes program + 1, so program
// 4 gives "05" and "User05", program 11 gives "12".
juce::String twoDigits(int n)
{
    return n < 10 ? "0" + juce::String(n) : juce::String(n);
}
}

//==============================================================================
int TaJuceProcessorBase::getNumPrograms()
{
    return m_nNumPrograms;
}

int TaJuceProcessorBase::getCurrentProgram()
{
    return m_nCurrentProgram;
}

// An out-of-range index leaves m_nCurrentProgram as it was but still applies program 0's values;
// for example, index -1 while program 3 is current loads program 0's values and program 3 stays
// current.
void TaJuceProcessorBase::setCurrentProgram(int index)
{
    if (index >= 0 && index < knNumProgramSets)
        m_nCurrentProgram = index;
    const auto& set = m_programs[(index >= 0 && index < knNumProgramSets) ? index : 0];
    setParametersFromParamSet(set, false, true);
    m_bParamsChanged = true;
}

// Uses the same fallback to program 0 as setCurrentProgram. Names are read under m_programNameLock
// because changeProgramName and setParamsFromXml write them.
const juce::String TaJuceProcessorBase::getProgramName(int index)
{
    const int program = (index >= 0 && index < knNumProgramSets) ? index : 0;
    const juce::ScopedLock lock(m_programNameLock);
    const auto& name = m_programs[program].name;
    // Hosts and validators refuse programs without a name: one that has none
    // is listed under the name it would get without preset files.
    return name.isNotEmpty() ? name : "User" + twoDigits(program + 1);
}

void TaJuceProcessorBase::changeProgramName(int index, const juce::String& name)
{
    {
        const juce::ScopedLock lock(m_programNameLock);
        // An out-of-range index renames program 0.
        m_programs[(index >= 0 && index < knNumProgramSets) ? index : 0].name = name;
    }
    m_bParamsChanged = true;
}

//==============================================================================
void TaJuceProcessorBase::getStateInformation(juce::MemoryBlock& dest)
{
    // The same lock as setStateInformation, so a save never sees a half-restored state.
    const juce::ScopedLock lock(m_stateLock);

    juce::MemoryBlock frameworkPart;
    getParamsAsXml(frameworkPart);
    juce::MemoryBlock productPart;
    getPluginSpecificStateInformation(productPart);

    // The two parts are joined with no separator. setStateInformation finds the boundary from the
    // length field inside the framework part's "VC2!" header.
    dest.append(frameworkPart.getData(), frameworkPart.getSize());
    dest.append(productPart.getData(), productPart.getSize());
}

void TaJuceProcessorBase::setStateInformation(const void* data, int size)
{
    const juce::ScopedLock lock(m_stateLock);

    // Null data or a negative size counts as an empty state: nothing is parsed, but the version
    // checks and the undo clear below still run.
    if (data == nullptr || size < 0)
        size = 0;

    const auto* bytes = static_cast<const juce::uint8*>(data);
    juce::int64 frameworkLength = 0;
    // The framework part spans xmlLength + 9 bytes (8 header bytes, the text, one more byte).
    // Example: size 1000 with length field 600 gives frameworkLength 609, and the product gets the
    // remaining 391 bytes. A field of 2000 gives frameworkLength 1000, and the product gets none.
    // Sizes 4 to 7 give frameworkLength equal to size, which setParamsFromXml reports as too
    // short.
    if (size >= 4 && std::memcmp(bytes, "VC2!", 4) == 0)
    {
        // 64-bit arithmetic: a hostile length field must not wrap around.
        const juce::int64 xmlLength = size >= 8 ? (juce::int64) juce::ByteOrder::littleEndianInt(bytes + 4) : 0;
        frameworkLength = juce::jmin((juce::int64) size, xmlLength + 9);
        if (xmlLength + 9 > size)
            juce::Logger::writeToLog("Host state: " + juce::String(size) + " bytes, shorter than the "
                                     + juce::String(xmlLength + 9) + " its length field gives; only the bytes present are read");
        setParamsFromXml(data, (int) frameworkLength);
    }

    // State without the "VC2!" prefix goes to the product in full, with frameworkLength still 0.
    if (frameworkLength < size)
        setPluginSpecificStateInformation(bytes + frameworkLength, (int) (size - frameworkLength));

    // Runs after every restore, including one where no framework part was found, so the
    // parameter-map migration is always checked.
    checkParamMapVersionCompatibility();

    // A restored project starts a new history: undo must not unpick it.
    {
        const juce::ScopedLock lock(getUndoLock());
        clearUndoHistory();
    }
}

void TaJuceProcessorBase::getParamsAsXml(juce::MemoryBlock& dest)
{
    // The root tag must match the one setParamsFromXml checks for, or a restore leaves every
    // parameter as it was.
    juce::XmlElement root("MYPLUGINSETTINGS");

    // PRESETDATA is written only when preset files are used, and setParamsFromXml reads it back
    // only under the same flag.
    if (m_bUsesPresetFiles)
    {
        auto* presetData = root.createNewChildElement("PRESETDATA");
        presetData->setAttribute("FOLDERNAME", getCurrentPresetFolder());
        presetData->setAttribute("FILENAME", getCurrentPresetName());
    }

    // Each program k is stored as a PRESETk child with one 0..1 attribute per parameter id, plus
    // its name read under the name lock.
    for (int k = 0; k < knNumProgramSets; ++k)
    {
        auto* program = root.createNewChildElement("PRESET" + juce::String(k));
        for (int i = 0; i < getNumParameters(); ++i)
            program->setAttribute(getParameterIdName(i), (double) m_programs[k].params[i].value.get());
        juce::String name;
        {
            const juce::ScopedLock lock(m_programNameLock);
            name = m_programs[k].name;
        }
        program->setAttribute("PRESETNAME", name);
    }

    root.setAttribute("CURRENTPRESET", getCurrentProgram());
    getStateInformationInner(root);

    // Written only when a block is held, so a state without LOADEDFROMPREV leaves the held block
    // untouched on restore.
    if (m_bLoadedFromPrevHeld)
        root.setAttribute("LOADEDFROMPREV", m_loadedFromPrev.toBase64Encoding());

    copyXmlToBinary(root, dest);
}

void TaJuceProcessorBase::setParamsFromXml(const void* data, int size)
{
    // Cleared first, so any early return leaves this state treated as having no ParamMapVersion.
    m_bParamMapVersionLoaded = false;

    // The framework part in JUCE's binary wrapping: "VC2!", a 32-bit length,
    // the text. Only the bytes present are read, whatever the length says.
    std::unique_ptr<juce::XmlElement> xml;
    const auto* bytes = static_cast<const char*>(data);
    // size > 8 leaves at least one byte after the header. The text length passed is the smaller of
    // the bytes present and the length field, and the parse is capped at knMaxStateXmlBytes.
    if (bytes != nullptr && size > 8 && std::memcmp(bytes, "VC2!", 4) == 0)
    {
        const auto length = (juce::int64) juce::ByteOrder::littleEndianInt(bytes + 4);
        xml = TaJuceSafeXml::parseUtf8(bytes + 8, juce::jmin((juce::int64) size - 8, length), knMaxStateXmlBytes,
                                       "Host state: the framework part");
    }
    else if (size > 0)
    {
        juce::Logger::writeToLog("Host state: the framework part is too short to hold XML");
    }

    if (xml == nullptr || ! xml->hasTagName("MYPLUGINSETTINGS"))
    {
        if (xml != nullptr)
            juce::Logger::writeToLog("Host state: the framework part has the root <" + xml->getTagName()
                                     + ">, not <MYPLUGINSETTINGS>; parameters keep their values");
        // Set even when nothing was read, so the restore still counts as done.
        m_bStateRestored = true;
        return;
    }

    juce::String presetFromState;
    // The file name is kept only when restorePresetFileFromState succeeds; it is applied after the
    // current program is chosen.
    if (m_bUsesPresetFiles)
        if (auto* presetData = xml->getChildByName("PRESETDATA"))
            if (restorePresetFileFromState(presetData->getStringAttribute("FOLDERNAME"),
                                           presetData->getStringAttribute("FILENAME")))
                presetFromState = presetData->getStringAttribute("FILENAME");

    int numDamagedValues = 0;
    for (int k = 0; k < knNumProgramSets; ++k)
    {
        // A missing PRESETk child leaves program k's values and name unchanged.
        auto* program = xml->getChildByName("PRESET" + juce::String(k));
        if (program == nullptr)
            continue;

        {
            const auto name = program->getStringAttribute("PRESETNAME");
            const juce::ScopedLock lock(m_programNameLock);
            m_programs[k].name = name;
        }
        for (int i = 0; i < getNumParameters(); ++i)
        {
            // Example: 1.7 is stored as 1.0 and counted as damaged. NaN or infinity is replaced by
            // the parameter's default and counted as damaged. A missing attribute falls back to
            // the default.
            const double read = TaJuceSafeXml::getDoubleAttribute(*program, getParameterIdName(i), getParameterDefaultValue(i));
            // A damaged number must not reach the store as NaN, infinity or
            // a value outside 0..1.
            const float v = std::isfinite(read) ? (float) juce::jlimit(0.0, 1.0, read) : getParameterDefaultValue(i);
            if (! (read >= 0.0 && read <= 1.0))
                ++numDamagedValues;
            auto& slot = m_programs[k].params[i];
            // The value before restore is kept, and m_nReadoutParam ends on the last parameter
            // that changed.
            slot.previousValue = slot.value.get();
            slot.value = v;
            if (v != slot.previousValue)
            {
                slot.changed = true;
                m_nReadoutParam = i;
                m_bParamsChanged = true;
            }
            // Only the program that was current before the restore notifies processing and the
            // host here; the saved current program is applied later by setCurrentProgram.
            if (k == m_nCurrentProgram)
            {
                parameterChanged(i);
                if (isHostRegisteredParam(i))
                    sendParamChangeMessageToListeners(i, slot.value);
            }
        }
        // Overwritten for each PRESETk found, so the last program present decides whether the
        // state counts as versioned.
        m_bParamMapVersionLoaded = program->hasAttribute("ParamMapVersion");
    }

    if (numDamagedValues > 0)
        juce::Logger::writeToLog("Host state: " + juce::String(numDamagedValues)
                                 + " parameter values were not numbers in 0..1; they were limited to that range");

    // The program that was current when the project was saved becomes current
    // again. Every program keeps its own values: copying the saved current
    // one over program 0 would lose program 0's.
    const int current = TaJuceSafeXml::getClampedIntAttribute(*xml, "CURRENTPRESET", 0, -1, knNumProgramSets);
    if (current < 0 || current >= knNumProgramSets)
        juce::Logger::writeToLog("Host state: CURRENTPRESET " + xml->getStringAttribute("CURRENTPRESET")
                                 + " is no program; program 0 is selected");
    // setCurrentProgram loads the chosen program's stored values, and every other program keeps
    // its own.
    setCurrentProgram(current >= 0 && current < knNumProgramSets ? current : 0);

    if (presetFromState.isNotEmpty())
    {
        // Named once the program is chosen, so no other program's name is touched.
        changeProgramName(getCurrentProgram(), presetFromState);
        updateHostDisplay();
    }

    setStateInformationInner(xml);

    if (xml != nullptr && xml->hasAttribute("LOADEDFROMPREV"))
    {
        juce::MemoryBlock block;
        // If decoding fails, the previously held block and its flag stay as they were.
        if (block.fromBase64Encoding(xml->getStringAttribute("LOADEDFROMPREV")))
        {
            m_loadedFromPrev = std::move(block);
            m_bLoadedFromPrevHeld = true;
        }
        else
        {
            juce::Logger::writeToLog("Host state: LOADEDFROMPREV is not base64; the block held is kept");
        }
    }

    m_bStateRestored = true;
}

//==============================================================================
void TaJuceProcessorBase::checkPersistentParamMapVersion()
{
    // Runs before the per-state check. A store that never held the persistent version is given
    // 0.001 first, which is version 1 on the code/1000 scale stored below.
    const int index = getPARAM_PersistentParamMapVersion();
    if (! m_bPersistentParamMapVersionStored)
    {
        setParam(index, 0.001f, true, false);
        m_bPersistentParamMapVersionStored = true;
    }

    const int loaded = paramValueToIntCapped(getParam(index).value);
    const int code = getPersistentParamMapVersion();
    // Example: loaded 1 and code 3 runs the mapping for 1 and then 2, and stores 0.003. Versions
    // above 1000 are stored as 1.0.
    if (loaded < code)
    {
        for (int v = loaded; v < code; ++v)
            performPersistentParamMappingToNextVersion(v);
        setParam(index, (float) juce::jmin(code, 1000) / 1000.0f, true, false);
    }
}

void TaJuceProcessorBase::checkParamMapVersionCompatibility()
{
    checkPersistentParamMapVersion();

    const int index = getPARAM_ParamMapVersion();
    // A state without ParamMapVersion is treated as version 1 (0.001) before the comparison below.
    if (! m_bParamMapVersionLoaded)
    {
        setParam(index, 0.001f, true, false);
        m_bParamMapVersionLoaded = true;
    }

    const int loaded = paramValueToIntCapped(getParam(index).value);
    const int code = getParamMapVersion();
    if (loaded == code)
        return;

    juce::Logger::writeToLog("TaJuceEditorBase::checkParamMapVersionCompatibility: nLoadingInVersion="
                             + juce::String(loaded) + ", nCodeVersion=" + juce::String(code));
    if (loaded < code)
    {
        for (int v = loaded; v < code; ++v)
            performParamMappingToNextVersion(v);
        setParam(index, (float) juce::jmin(code, 1000) / 1000.0f, true, false);
    }
    else
    {
        juce::Logger::writeToLog("Host state: saved by a newer version of " + getPluginShortName(-1)
                                 + " (parameter map " + juce::String(loaded) + ", this version reads "
                                 + juce::String(code) + "); saving it here may lose session data");
        // The box belongs to the message thread, whichever thread restores the state.
        if (! s_bOldVersionMessageShown.load())
            (new ShowOldVersionMessage())->post();
    }
}

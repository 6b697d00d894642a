/*
 * Moves one preset's values between a processor, an in-memory parameter set and an XML file. To
 * save, readFrom captures the processor's values and product data, then save builds the document
 * with createDocument and writes it through a temporary file. To load, readDocument parses the
 * file, load fills m_values and m_loadedValues, and writeTo hands the values to the processor.
 * m_captured gates save and m_loaded gates writeTo, and each step clears its own flag first so
 * that a failure leaves it false. Folder and preset names pass through convertDisplayToFilename
 * and isSafeName before any path is built.
 */
#include "framework/processor/TaJucePresetFile.h"

#include "framework/platform/TaJucePlatform.h"

#include "framework/processor/TaJuceIdentity.h"
#include "framework/processor/TaJucePersistentStorage.h"
#include "framework/processor/TaJucePresetFileBrowser.h"
#include "framework/processor/TaJuceProcessorBase.h"
#include "framework/processor/TaJuceSafeXml.h"
#include "framework/processor/TaJuceString.h"

#include <cmath>

namespace
{
// Characters that cannot stand in a file name on some system, in the order
// they are escaped.
const char kEscapedCharacters[] = { '/', '\\', '<', '>', '|', ':', '*', '?', '"', '(', ')' };

// What a file name may hold after escaping.
const char* const kszFilenameCharacters = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ _-.,&+%!()";

// The hex of the byte is upper-cased and zero-padded: '/' gives "2F", '(' gives "28".
juce::String escapeDigits(char c)
{
    auto hex = juce::String::toHexString((int) (unsigned char) c).toUpperCase();
    TaJuceString::prependZeros<juce::uint8>(hex);
    return hex;
}

int numHostParameters(TaJuceProcessorBase& processor)
{
    // The cap keeps every loop over host parameters inside the fixed params array of SParamSet.
    return juce::jmin(processor.getNumParameters(), knMaxParamsPerSet);
}
} // namespace

// Both sets are allocated here, and the copy operations dereference them without checking, so they
// must never be null.
TaJucePresetFile::TaJucePresetFile()
    : m_values(std::make_unique<SParamSet>()), m_loadedValues(std::make_unique<SParamSet>())
{
}

TaJucePresetFile::TaJucePresetFile(TaJuceProcessorBase* processor, const juce::String& folder, const juce::String& name)
    : TaJucePresetFile()
{
    init(processor, folder, name);
}

// Both sets are copied deeply, so a copy never shares parameter storage with its source.
TaJucePresetFile::TaJucePresetFile(const TaJucePresetFile& other)
    : m_processor(other.m_processor),
      m_name(other.m_name),
      m_folder(other.m_folder),
      m_saved(other.m_saved),
      m_loaded(other.m_loaded),
      m_captured(other.m_captured),
      m_applied(other.m_applied),
      m_fileVersion(other.m_fileVersion),
      m_values(std::make_unique<SParamSet>(*other.m_values)),
      m_loadedValues(std::make_unique<SParamSet>(*other.m_loadedValues)),
      m_specificData(other.m_specificData),
      m_tags(other.m_tags)
{
}

TaJucePresetFile& TaJucePresetFile::operator=(const TaJucePresetFile& other)
{
    // The sets are assigned into this object's own allocations, so references from getValues stay
    // valid after assignment.
    if (this != &other)
    {
        m_processor = other.m_processor;
        m_name = other.m_name;
        m_folder = other.m_folder;
        m_saved = other.m_saved;
        m_loaded = other.m_loaded;
        m_captured = other.m_captured;
        m_applied = other.m_applied;
        m_fileVersion = other.m_fileVersion;
        *m_values = *other.m_values;
        *m_loadedValues = *other.m_loadedValues;
        m_specificData = other.m_specificData;
        m_tags = other.m_tags;
    }
    return *this;
}

TaJucePresetFile::~TaJucePresetFile() = default;

void TaJucePresetFile::init(TaJuceProcessorBase* processor, const juce::String& folder, const juce::String& name)
{
    m_saved = m_loaded = m_captured = m_applied = false;
    // The folder is kept in file-name form, while m_name stays in display form and is converted in
    // getFile and after a save or apply.
    m_folder = convertDisplayToFilename(folder);
    m_name = name;
    m_values->name = name;
    m_processor = processor;
    m_fileVersion = processor != nullptr ? processor->getParamMapVersion() : -1;
}

//==============================================================================
bool TaJucePresetFile::isSafeName(const juce::String& fileNameForm, const juce::String& what)
{
    // convertDisplayToFilename escapes separators but keeps '.', so a display name of "." or ".."
    // reaches this check unchanged and is refused.
    const bool safe = fileNameForm != "." && fileNameForm != ".."
                      && ! fileNameForm.containsAnyOf("/\\")
                      && ! juce::File::isAbsolutePath(fileNameForm);
    if (! safe)
        juce::Logger::writeToLog("Preset: refused the " + what + " \"" + fileNameForm
                                 + "\": it would lead outside the preset folders");
    return safe;
}

juce::File TaJucePresetFile::getBaseFolder() const
{
    return TaJucePresetFileBrowser::isReadonlyFolder(m_folder)
               ? TaJucePresetFileBrowser::getInstalledBaseFolder(m_processor)
               : TaJucePresetFileBrowser::getUserBaseFolder(m_processor);
}

juce::File TaJucePresetFile::getSubFolder() const
{
    // The empty folder stands for the base folder itself. The isAChildOf test then checks that the
    // resolved child really lies under the base.
    if (! isSafeName(m_folder, "folder name"))
        return {};
    const auto base = getBaseFolder();
    if (m_folder.isEmpty())
        return base;
    const auto folder = base.getChildFile(m_folder);
    return folder.isAChildOf(base) ? folder : juce::File();
}

juce::File TaJucePresetFile::getFile() const
{
    const auto folder = getSubFolder();
    const auto name = convertDisplayToFilename(m_name);
    // An invalid folder is returned as an invalid File before the name is checked, so the caller
    // sees one failure value.
    if (folder == juce::File() || ! isSafeName(name, "preset name"))
        return {};
    const auto file = folder.getChildFile(name + ".tvp");
    // The parent check refuses a name that getChildFile would resolve anywhere but directly inside
    // the folder.
    return file.getParentDirectory() == folder ? file : juce::File();
}

//==============================================================================
bool TaJucePresetFile::readFrom()
{
    m_captured = false;
    if (m_processor == nullptr)
        return false;

    // Only the first numHostParameters values are captured; later slots keep what they held.
    for (int i = 0; i < numHostParameters(*m_processor); ++i)
        m_values->params[i].value = m_processor->getParam(i).value.get();

    // Emptied first, so afterwards the block holds only what this call wrote.
    m_specificData.reset();
    m_processor->getPluginSpecificStateInformation(m_specificData);
    m_captured = true;
    return true;
}

std::unique_ptr<juce::XmlElement> TaJucePresetFile::createDocument()
{
    auto root = std::make_unique<juce::XmlElement>("TAVIKAudioPreset");
    root->setAttribute("RegistryPath", TaJucePersistentStorage::getRegistryPath());
    root->setAttribute("Version", getPluginVersionString());
    // m_processor is dereferenced without a check; save tests it before calling.
    root->setAttribute("FileVersion", m_processor->getParamMapVersion());

    auto* parameters = root->createNewChildElement("Parameters");
    for (int i = 0; i < numHostParameters(*m_processor); ++i)
    {
        const float value = m_values->params[i].value;
        parameters->setAttribute(m_processor->getParameterIdName(i), (double) value);
        // m_loadedValues is updated to what the file will hold, so it tracks the last values read
        // from or written to disk.
        m_loadedValues->params[i].value = value;
    }

    auto* specificData = root->createNewChildElement("SpecificData");
    // Product data is parsed and embedded as a child element. If it does not parse, SpecificData
    // stays empty and the preset is written without it.
    if (! m_specificData.isEmpty())
        if (auto state = TaJuceSafeXml::parseUtf8(m_specificData.getData(), (juce::int64) m_specificData.getSize(),
                                                  knMaxFileBytes, "Preset \"" + m_name + "\": product data"))
            specificData->addChildElement(state.release());

    // load splits this text back into tags at whitespace.
    root->createNewChildElement("Tags")->addTextElement(m_tags.joinIntoString(" "));
    return root;
}

bool TaJucePresetFile::save()
{
    m_saved = false;
    if (m_processor == nullptr || ! m_captured)
        return false;

    const auto document = createDocument();
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    const auto text = document->toString(format);

    const auto target = getFile();
    const auto folder = target.getParentDirectory();
    // save never creates the folder. An invalid File from getFile fails here too, before anything
    // is written.
    if (target == juce::File() || ! folder.isDirectory())
    {
        juce::Logger::writeToLog("Preset: could not save \"" + m_name + "\": its folder "
                                 + folder.getFullPathName().quoted() + " does not exist");
        return false;
    }

    // Write beside the target under a hidden name, then rename: a failed or
    // interrupted save never leaves a half-written preset behind.
    const auto temporary = folder.getChildFile("." + target.getFileName() + ".tmp-"
                                               + juce::String::toHexString(juce::Random::getSystemRandom().nextInt64()));
    bool written = false;
    {
        // The stream is scoped so it is closed before the rename below.
        juce::FileOutputStream out(temporary);
        if (out.openedOk())
        {
            written = out.write(text.toRawUTF8(), text.getNumBytesAsUTF8());
            // The flush comes before the status check, so a buffered write that fails is still
            // caught.
            out.flush();
            written = written && out.getStatus().wasOk();
        }
    }

    // JUCE's moveFileTo deletes the target before renaming: a crash between
    // the two would lose the preset.
    if (written)
        written = TaJucePlatform::replaceFileAtomically(temporary, target);
    if (! written)
    {
        // Any failed write or rename deletes the temporary so it does not pile up in the folder.
        temporary.deleteFile();
        juce::Logger::writeToLog("Preset: could not save \"" + m_name + "\" to " + target.getFullPathName().quoted());
        return false;
    }

    m_saved = true;
    // The program gets the display form, so "Lo&2FHi" is shown as "Lo/Hi".
    m_processor->changeProgramName(m_processor->getCurrentProgram(), convertFilenameToDisplay(m_name));
    return true;
}

std::unique_ptr<juce::XmlElement> TaJucePresetFile::readDocument(const juce::File& file)
{
    // A missing file returns null without a log; TaJuceSafeXml applies the size limit and logs
    // parse failures.
    if (! file.existsAsFile())
        return nullptr;
    return TaJuceSafeXml::parseFile(file, knMaxFileBytes, "Preset " + file.getFullPathName().quoted());
}

bool TaJucePresetFile::load(std::unique_ptr<juce::XmlElement> xml)
{
    m_loaded = false;
    // A failed load leaves m_loaded false, so writeTo refuses to apply anything.
    if (m_processor == nullptr || xml == nullptr)
        return false;
    if (! xml->hasTagName("TAVIKAudioPreset"))
    {
        juce::Logger::writeToLog("Preset \"" + m_name + "\": not a preset (root <" + xml->getTagName() + ">)");
        return false;
    }

    // A document without Parameters leaves m_values as it was yet still counts as loaded.
    if (const auto* parameters = xml->getChildByName("Parameters"))
    {
        int numDamagedValues = 0;
        for (int i = 0; i < numHostParameters(*m_processor); ++i)
        {
            // Take a stored "1.7": it is finite, is clamped to 1.0 and is counted as damaged. A
            // NaN becomes the default and is counted. A missing attribute reads as the default and
            // is counted only if that default lies outside 0..1.
            const float fallback = m_processor->getParam(i).defaultValue;
            const auto id = m_processor->getParameterIdName(i);
            const bool present = id.isNotEmpty() && parameters->hasAttribute(id);
            const double read = present ? TaJuceSafeXml::getDoubleAttribute(*parameters, id, fallback) : fallback;
            // Outside input: a damaged number never reaches the parameters.
            const float value = std::isfinite(read) ? (float) juce::jlimit(0.0, 1.0, read) : fallback;
            if (! (read >= 0.0 && read <= 1.0))
                ++numDamagedValues;
            m_values->params[i].value = value;
            m_values->params[i].defaultValue = fallback;
            // -1 in m_loadedValues marks a parameter the file did not hold.
            m_loadedValues->params[i].value = present ? value : -1.0f;
        }
        if (numDamagedValues > 0)
            juce::Logger::writeToLog("Preset \"" + m_name + "\": " + juce::String(numDamagedValues)
                                     + " parameter values were not numbers in 0..1; they were limited to that range");
    }

    m_fileVersion = TaJuceSafeXml::getClampedIntAttribute(*xml, "FileVersion", 0, 0, 1000000);

    if (const auto* specificData = xml->getChildByName("SpecificData"))
    {
        // Only the first child element is taken, and it is written out in the format
        // createDocument's save uses. Without one, m_specificData keeps its previous contents.
        if (const auto* state = specificData->getFirstChildElement())
        {
            auto format = juce::XmlElement::TextFormat().withoutHeader();
            format.customEncoding = "UTF-8";
            format.lineWrapLength = 60;
            const auto text = state->toString(format);
            m_specificData.replaceAll(text.toRawUTF8(), text.getNumBytesAsUTF8());
        }
    }

    if (const auto* tags = xml->getChildByName("Tags"))
        m_tags = juce::StringArray::fromTokens(tags->getAllSubText(), true);

    m_loaded = true;
    return true;
}

bool TaJucePresetFile::writeTo()
{
    m_applied = false;
    // Requires a successful load; a captured-only preset is refused.
    if (! m_loaded || m_processor == nullptr)
        return false;

    // The parameters go to the processor first, then the product data, and the host is told only
    // after both.
    m_processor->setParametersFromParamSet(*m_values, true, false);
    m_processor->applyPresetSpecificData(m_specificData.getData(), (int) m_specificData.getSize());
    m_processor->notifyHostThatAllParamsHaveBeenTouched();
    m_processor->changeProgramName(m_processor->getCurrentProgram(), convertFilenameToDisplay(m_name));
    m_applied = true;
    return true;
}

//==============================================================================
juce::String TaJucePresetFile::convertDisplayToFilename(const juce::String& display)
{
    auto s = display;
    // The display name "Lo/Hi (A)" becomes "Lo&2FHi &28A&29". Each escape uses only characters
    // from the allowed set, so retainCharacters keeps it.
    for (const char c : kEscapedCharacters)
        s = s.replace(juce::String::charToString((juce::juce_wchar) c), "&" + escapeDigits(c));
    // Characters outside the set are removed with no escape, so "Café" becomes "Caf" and stays
    // that way.
    return s.retainCharacters(kszFilenameCharacters);
}

juce::String TaJucePresetFile::convertFilenameToDisplay(const juce::String& filename)
{
    auto s = filename;
    for (const char c : kEscapedCharacters)
    {
        const auto character = juce::String::charToString((juce::juce_wchar) c);
        // Both the "%" and "&" forms decode, so "Lo&2FHi &28A&29" reads back as "Lo/Hi (A)".
        s = s.replace("%" + escapeDigits(c), character).replace("&" + escapeDigits(c), character);
    }
    return s;
}

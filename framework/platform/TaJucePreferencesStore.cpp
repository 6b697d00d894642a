#include "framework/platform/TaJucePreferencesStore.h"

#include "framework/platform/TaJucePlatform.h"
#include "framework/processor/TaJuceSafeXml.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char* const kszRootTag = "preferences";
const char* const kszEntryTag = "entry";
const char* const kszKey = "key";
const char* const kszType = "type";
const char* const kszValue = "value";
const char* const kszString = "string";
const char* const kszBinary = "binary";
const char* const kszInteger = "integer";

// A settings file holds a few dozen entries; far more is not one of ours.
constexpr juce::int64 knMaxFileBytes = 4 * 1024 * 1024;

// Serialises read-modify-write cycles of every domain within this process.
juce::CriticalSection& getWriteLock()
{
    static juce::CriticalSection s_lock;
    return s_lock;
}

// A damaged file is read on every query (the editor polls some keys on each
// frame), so its log line is written once per damaged state of the file.
struct DamageReports
{
    juce::CriticalSection lock;
    std::map<juce::String, juce::String> reported; // path -> identity of the damaged file last reported
};

DamageReports& getDamageReports()
{
    static DamageReports s_reports;
    return s_reports;
}

juce::String describeErrno()
{
    return juce::String(std::strerror(errno));
}

// Holds the cross-process lock: flock on the store folder, so hosts running
// in separate processes (or plug-in sandboxes) serialise their updates too.
class FolderLock
{
public:
    explicit FolderLock(const juce::File& folder)
    {
        m_nFd = ::open(folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_nFd >= 0)
            while (::flock(m_nFd, LOCK_EX) != 0 && errno == EINTR) {}
    }

    ~FolderLock()
    {
        if (m_nFd >= 0)
            ::close(m_nFd); // also releases the flock
    }

    int getFd() const { return m_nFd; }

private:
    int m_nFd = -1;
    JUCE_DECLARE_NON_COPYABLE(FolderLock)
};

// Reads through one descriptor: a writer may replace the file at any moment,
// and path-based size checks (as juce::File::loadFileAsData makes) would then
// mix the old file with the new one. False with an empty error: no file.
bool readWholeFile(const juce::File& file, juce::MemoryBlock& bytes, juce::String& error)
{
    // Non-blocking open: a FIFO put in the file's place must not stall the reader.
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
    {
        if (errno != ENOENT)
            error = "it cannot be opened: " + describeErrno();
        return false;
    }

    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        error = "it is not a regular file";
        return false;
    }

    juce::MemoryOutputStream out(bytes, false);
    char buffer[16384];
    for (;;)
    {
        const auto nRead = ::read(fd, buffer, sizeof(buffer));
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead < 0)
            error = "it cannot be read: " + describeErrno();
        if (nRead <= 0)
            break;
        // One byte over the limit is enough for the parser to refuse the file.
        if ((juce::int64) out.getDataSize() > knMaxFileBytes)
            break;
        out.write(buffer, (size_t) nRead);
    }

    ::close(fd);
    out.flush();
    return error.isEmpty();
}

bool isPlainInteger(const juce::String& text)
{
    auto digits = text.startsWithChar('-') || text.startsWithChar('+') ? text.substring(1) : text;
    // 12 digits hold any 32-bit value with room to spot an overflow.
    return digits.isNotEmpty() && digits.length() <= 12 && digits.containsOnly("0123456789");
}
} // namespace

struct TaJucePreferencesStore::Loaded
{
    enum class EState
    {
        missing,
        ok,
        damaged
    };

    EState eState = EState::missing;
    std::unique_ptr<juce::XmlElement> xml;
    juce::String strError;
};

TaJucePreferencesStore::TaJucePreferencesStore(const juce::String& domain)
    : m_strDomain(domain)
{
    // The domain becomes a file name: refuse anything that could point elsewhere.
    m_bValidDomain = domain.isNotEmpty() && domain != "." && domain != ".."
                     && !domain.containsAnyOf("/\\") && !domain.startsWithChar('.');
    jassert(m_bValidDomain);
    m_fileStore = TaJucePlatform::getUserVendorFolder().getChildFile(m_bValidDomain ? domain + ".xml" : juce::String("invalid-domain.xml"));
}

juce::File TaJucePreferencesStore::getFile() const
{
    return m_fileStore;
}

TaJucePreferencesStore::Loaded TaJucePreferencesStore::load() const
{
    Loaded result;

    if (!m_bValidDomain)
        return result;

    juce::MemoryBlock bytes;
    if (!readWholeFile(m_fileStore, bytes, result.strError))
    {
        if (result.strError.isNotEmpty())
            result.eState = Loaded::EState::damaged;
        return result;
    }

    result.eState = Loaded::EState::damaged;

    // The same checked reader as host state and preset files: the file is
    // outside input, and JUCE's parser can hang or overrun on damaged text.
    auto xml = TaJuceSafeXml::parseUtf8Unlogged(bytes.getData(), (juce::int64) bytes.getSize(), knMaxFileBytes,
                                                result.strError);
    if (xml == nullptr)
        return result;

    if (!xml->hasTagName(kszRootTag))
    {
        result.strError = "its root element is <" + xml->getTagName() + ">, not <" + kszRootTag + ">";
        return result;
    }

    result.eState = Loaded::EState::ok;
    result.xml = std::move(xml);
    return result;
}

juce::String TaJucePreferencesStore::readEntry(const juce::String& key, const char* szType, bool& bFound) const
{
    bFound = false;
    auto loaded = load();

    if (loaded.eState == Loaded::EState::damaged)
        reportDamaged(loaded.strError);
    if (loaded.eState != Loaded::EState::ok)
        return {};

    for (auto* entry : loaded.xml->getChildWithTagNameIterator(kszEntryTag))
    {
        if (entry->getStringAttribute(kszKey) != key || !entry->hasAttribute(kszKey))
            continue;

        // The first entry of a key counts, as the writers keep only one.
        if (!entry->getStringAttribute(kszType).equalsIgnoreCase(szType) || !entry->hasAttribute(kszValue))
            return {};

        bFound = true;
        return entry->getStringAttribute(kszValue);
    }

    return {};
}

bool TaJucePreferencesStore::readString(const juce::String& key, juce::String& value) const
{
    bool bFound = false;
    auto text = readEntry(key, kszString, bFound);
    if (bFound)
        value = text;
    return bFound;
}

bool TaJucePreferencesStore::readBinary(const juce::String& key, juce::MemoryBlock& data) const
{
    bool bFound = false;
    auto text = readEntry(key, kszBinary, bFound).removeCharacters(" \t\r\n");
    if (!bFound)
        return false;

    juce::MemoryOutputStream decoded;
    if (!juce::Base64::convertFromBase64(decoded, text))
        return false;

    data = decoded.getMemoryBlock();
    return true;
}

bool TaJucePreferencesStore::readInteger(const juce::String& key, int& value) const
{
    bool bFound = false;
    auto text = readEntry(key, kszInteger, bFound).trim();
    if (!bFound || !isPlainInteger(text))
        return false;

    const auto nValue = text.getLargeIntValue();
    if (nValue < std::numeric_limits<int>::min() || nValue > std::numeric_limits<int>::max())
        return false;

    value = (int) nValue;
    return true;
}

bool TaJucePreferencesStore::writeEntry(const juce::String& key, const char* szType, const juce::String& value)
{
    return modify([&](juce::XmlElement& root) {
        juce::Array<juce::XmlElement*> matches;
        for (auto* entry : root.getChildWithTagNameIterator(kszEntryTag))
            if (entry->hasAttribute(kszKey) && entry->getStringAttribute(kszKey) == key)
                matches.add(entry);

        if (matches.size() == 1 && matches[0]->getStringAttribute(kszType) == szType
            && matches[0]->hasAttribute(kszValue) && matches[0]->getStringAttribute(kszValue) == value)
            return false; // already stored: spare the disk a rewrite

        // The first entry keeps its place in the file; duplicates go.
        auto* entry = matches.isEmpty() ? root.createNewChildElement(kszEntryTag) : matches[0];
        for (int i = 1; i < matches.size(); ++i)
            root.removeChildElement(matches[i], true);

        entry->setAttribute(kszKey, key);
        entry->setAttribute(kszType, szType);
        entry->setAttribute(kszValue, value);
        return true;
    });
}

bool TaJucePreferencesStore::writeString(const juce::String& key, const juce::String& value)
{
    return writeEntry(key, kszString, value);
}

bool TaJucePreferencesStore::writeBinary(const juce::String& key, const void* pData, size_t nNumBytes)
{
    if (pData == nullptr && nNumBytes > 0)
        return false;
    return writeEntry(key, kszBinary, juce::Base64::toBase64(pData, nNumBytes));
}

bool TaJucePreferencesStore::remove(const juce::String& key)
{
    return modify([&](juce::XmlElement& root) {
        juce::Array<juce::XmlElement*> matches;
        for (auto* entry : root.getChildWithTagNameIterator(kszEntryTag))
            if (entry->hasAttribute(kszKey) && entry->getStringAttribute(kszKey) == key)
                matches.add(entry);

        for (auto* entry : matches)
            root.removeChildElement(entry, true);

        return !matches.isEmpty();
    });
}

bool TaJucePreferencesStore::modify(const std::function<bool(juce::XmlElement& root)>& fnChange)
{
    if (!m_bValidDomain)
    {
        logError("the domain \"" + m_strDomain + "\" is not a valid file name");
        return false;
    }

    const juce::ScopedLock processLock(getWriteLock());

    const auto folder = m_fileStore.getParentDirectory();
    if (!folder.createDirectory())
    {
        logError("the folder \"" + folder.getFullPathName() + "\" cannot be created");
        return false;
    }

    const FolderLock folderLock(folder);
    if (folderLock.getFd() < 0)
    {
        logError("the folder \"" + folder.getFullPathName() + "\" cannot be opened (" + describeErrno() + ")");
        return false;
    }

    auto loaded = load();
    auto root = loaded.eState == Loaded::EState::ok ? std::move(loaded.xml) : std::make_unique<juce::XmlElement>(kszRootTag);

    if (!fnChange(*root))
        return true;

    if (loaded.eState == Loaded::EState::damaged)
    {
        reportDamaged(loaded.strError);
        if (!moveDamagedFileAside())
            return false;
    }

    auto format = juce::XmlElement::TextFormat();
    format.newLineChars = "\n";
    format.lineWrapLength = std::numeric_limits<int>::max();
    return writeAtomically(root->toString(format), folderLock.getFd());
}

bool TaJucePreferencesStore::moveDamagedFileAside() const
{
    const auto aside = m_fileStore.getSiblingFile(m_fileStore.getFileName() + ".corrupt").getNonexistentSibling(false);
    if (::rename(m_fileStore.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) != 0)
    {
        logError("the damaged file cannot be moved aside to \"" + aside.getFullPathName() + "\" (" + describeErrno() + "); it is left as it is");
        return false;
    }

    juce::Logger::writeToLog("TaJucePreferencesStore: the damaged settings file was kept as \"" + aside.getFullPathName()
                             + "\"; \"" + m_fileStore.getFullPathName() + "\" starts anew");
    return true;
}

bool TaJucePreferencesStore::writeAtomically(const juce::String& text, int nFolderFd) const
{
    // The new content goes to a hidden sibling first and then replaces the
    // store with rename(), which is atomic; juce::File::moveFileTo deletes the
    // target first and would leave a moment without any store.
    auto pathTemplate = m_fileStore.getSiblingFile("." + m_fileStore.getFileName() + ".tmp-XXXXXX").getFullPathName().toStdString();
    const int fd = ::mkostemp(pathTemplate.data(), O_CLOEXEC);
    if (fd < 0)
    {
        logError("a temporary file cannot be created next to it (" + describeErrno() + ")");
        return false;
    }

    const char* pBytes = text.toRawUTF8();
    size_t nLeft = text.getNumBytesAsUTF8();
    juce::String failure;

    while (nLeft > 0 && failure.isEmpty())
    {
        const auto nWritten = ::write(fd, pBytes, nLeft);
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0)
            failure = "writing: " + (nWritten < 0 ? describeErrno() : juce::String("no space"));
        else
        {
            pBytes += nWritten;
            nLeft -= (size_t) nWritten;
        }
    }

    // The data must be on disk before the rename makes it the store.
    if (failure.isEmpty() && ::fsync(fd) != 0)
        failure = "syncing: " + describeErrno();
    if (::close(fd) != 0 && failure.isEmpty())
        failure = "closing: " + describeErrno();
    if (failure.isEmpty() && ::rename(pathTemplate.c_str(), m_fileStore.getFullPathName().toRawUTF8()) != 0)
        failure = "replacing: " + describeErrno();

    if (failure.isNotEmpty())
    {
        ::unlink(pathTemplate.c_str());
        logError("it cannot be written (" + failure + "); it keeps its previous content");
        return false;
    }

    ::fsync(nFolderFd); // makes the rename itself durable
    return true;
}

void TaJucePreferencesStore::reportDamaged(const juce::String& error) const
{
    // Identity of this damaged file: a replaced file gets a new inode or time.
    struct stat info {};
    ::stat(m_fileStore.getFullPathName().toRawUTF8(), &info);
    const auto signature = juce::String((juce::int64) info.st_ino) + "/" + juce::String((juce::int64) info.st_size) + "/"
                           + juce::String((juce::int64) info.st_mtim.tv_sec) + "." + juce::String((juce::int64) info.st_mtim.tv_nsec);
    auto& reports = getDamageReports();
    {
        const juce::ScopedLock sl(reports.lock);
        auto& last = reports.reported[m_fileStore.getFullPathName()];
        if (last == signature)
            return;
        last = signature;
    }

    juce::Logger::writeToLog("TaJucePreferencesStore: the settings file \"" + m_fileStore.getFullPathName() + "\" is damaged (" + error
                             + "); its values are ignored and the defaults are used. The next change keeps it aside as \""
                             + m_fileStore.getFileName() + ".corrupt\"");
}

void TaJucePreferencesStore::logError(const juce::String& what) const
{
    juce::Logger::writeToLog("TaJucePreferencesStore: ERROR: settings file \"" + m_fileStore.getFullPathName() + "\": " + what);
}

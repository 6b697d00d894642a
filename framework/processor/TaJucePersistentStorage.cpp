/*
 * Wraps a per-product preferences store in static functions keyed by string. Each call opens a
 * fresh store on the domain from getDomain, so calls share no state apart from the per-thread
 * buffer returned by QueryStoredPluginBinary. Floats travel as four little-endian bytes:
 * StorePluginFloat writes them and QueryStoredPluginFloat reads them back.
 * QueryStoredPluginParamValue adds a 0..1 check on top of that read. Two path helpers build
 * locations under the platform's installed-data root.
 */
#include "framework/processor/TaJucePersistentStorage.h"

#include "framework/platform/TaJucePlatform.h"
#include "framework/platform/TaJucePreferencesStore.h"
#include "framework/processor/TaJuceIdentity.h"

namespace
{
// The maker's reverse-domain prefix of every product's preferences domain.
const char* const kszDomainPrefix = "com.tavikaudio.";

// An integer of this value is how the store's users mark "no value".
constexpr int knIntegerMeansAbsent = 999;

// This folder name sits directly below the installed-data root in getInstalledFilePath, and below
// its Documentation folder in getManualPath.
const char* const kszVendorFolder = "TAVIK Audio";

// The domain is built afresh for each call, so nothing is cached between sessions.
TaJucePreferencesStore openStore()
{
    return TaJucePreferencesStore(TaJucePersistentStorage::getDomain());
}
} // namespace

juce::String TaJucePersistentStorage::getDomain()
{
    return kszDomainPrefix + getRegistryPath();
}

juce::String TaJucePersistentStorage::QueryStoredPluginString(const juce::String& key)
{
    juce::String value;
    // The read's result is ignored, so an absent key and a stored empty string both give the empty
    // string.
    openStore().readString(key, value);
    return value;
}

bool TaJucePersistentStorage::QueryStoredPluginInt(const juce::String& key, int* pnValue)
{
    if (pnValue == nullptr)
        return false;

    int nValue = 0;
    // The read goes into a local first, so on a failed read or a stored 999 the caller's integer
    // is left untouched.
    if (!openStore().readInteger(key, nValue) || nValue == knIntegerMeansAbsent)
        return false;

    *pnValue = nValue;
    return true;
}

const char* TaJucePersistentStorage::QueryStoredPluginBinary(const juce::String& key, int* pnSize)
{
    if (pnSize == nullptr)
        return nullptr;

    // One buffer per thread, sized to the value: callers on different threads
    // cannot overwrite each other's result, and no value is too long for it.
    thread_local juce::MemoryBlock t_queried;

    juce::MemoryBlock data;
    // Reading into a local keeps this thread's previous result and *pnSize unchanged on failure.
    // The size limit keeps the int cast below from overflowing.
    if (!openStore().readBinary(key, data) || data.getSize() > (size_t) std::numeric_limits<int>::max())
        return nullptr;

    // The swap moves the new bytes in without copying, and the previous contents are freed with
    // data when it leaves scope. That is why the pointer from this thread's previous call stops
    // being valid.
    t_queried.swapWith(data);
    *pnSize = (int) t_queried.getSize();

    // An empty value still answers with a valid pointer, as a present value must.
    static const char s_cEmpty = 0;
    return t_queried.isEmpty() ? &s_cEmpty : static_cast<const char*>(t_queried.getData());
}

bool TaJucePersistentStorage::QueryStoredPluginFloat(const juce::String& key, float& value)
{
    juce::MemoryBlock data;
    // Any length other than four bytes, an empty value included, is rejected with value left
    // untouched.
    if (!openStore().readBinary(key, data) || data.getSize() != sizeof(float))
        return false;

    // The four bytes are read as little-endian on any host, and memcpy carries the bit pattern
    // into the float instead of converting the number.
    const auto nBits = juce::ByteOrder::littleEndianInt(data.getData());
    static_assert(sizeof(nBits) == sizeof(float));
    std::memcpy(&value, &nBits, sizeof(float));
    return true;
}

bool TaJucePersistentStorage::QueryStoredPluginParamValue(const juce::String& key, float& value)
{
    float stored = 0.0f;
    if (!QueryStoredPluginFloat(key, stored))
        return false;

    // The negated range test also rejects NaN, which fails every comparison; infinities fail the
    // bounds.
    if (!(stored >= 0.0f && stored <= 1.0f))
    {
        juce::Logger::writeToLog("Per-user settings: the stored value of \"" + key + "\" (" + juce::String(stored)
                                 + ") is not a parameter value in 0..1; the default is used");
        return false;
    }

    value = stored;
    return true;
}

bool TaJucePersistentStorage::StorePluginString(const juce::String& key, const juce::String& value)
{
    return openStore().writeString(key, value);
}

bool TaJucePersistentStorage::StorePluginBinary(const juce::String& key, const void* pData, int nNumBytes)
{
    // A negative count, or a null pointer with bytes to read, is refused. A null pointer with zero
    // bytes stores an empty value.
    if (nNumBytes < 0 || (pData == nullptr && nNumBytes > 0))
    {
        juce::Logger::writeToLog("TaJucePersistentStorage: ERROR: no bytes to store under \"" + key + "\"");
        return false;
    }

    return openStore().writeBinary(key, pData, (size_t) nNumBytes);
}

bool TaJucePersistentStorage::StorePluginFloat(const juce::String& key, float value)
{
    juce::uint32 nBits = 0;
    std::memcpy(&nBits, &value, sizeof(float));
    // On big-endian hosts the bytes are swapped to the little-endian order that
    // QueryStoredPluginFloat expects.
    nBits = juce::ByteOrder::swapIfBigEndian(nBits);
    return openStore().writeBinary(key, &nBits, sizeof(nBits));
}

bool TaJucePersistentStorage::DeleteStoredPluginValue(const juce::String& key)
{
    return openStore().remove(key);
}

juce::String TaJucePersistentStorage::getInstalledFilePath(const juce::String& name)
{
    return TaJucePlatform::getInstalledDataRoot().getFullPathName() + juce::File::getSeparatorString() + kszVendorFolder
           + juce::File::getSeparatorString() + getRegistryPath() + juce::File::getSeparatorString() + name;
}

juce::String TaJucePersistentStorage::getManualPath()
{
    const auto separator = juce::File::getSeparatorString();
    // The manual name is used twice: as a folder and as the file's stem. A name X gives
    // .../Documentation/<vendor folder>/X/X Manual.pdf.
    return TaJucePlatform::getInstalledDataRoot().getFullPathName() + separator + "Documentation" + separator + kszVendorFolder
           + separator + getManualFilename() + separator + getManualFilename() + " Manual.pdf";
}

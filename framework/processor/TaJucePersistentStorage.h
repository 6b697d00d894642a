#pragma once

#include <JuceHeader.h>

// The framework's per-user key/value store: values every instance of the
// product shares for the same user and that outlive a host session
// (persistent parameters, stored defaults, the support-log and diagnostics
// switches). One domain per product: the maker's reverse-domain prefix
// followed by getRegistryPath(). Writes reach the disk at once, so every
// other instance and the next session see them.
//
// None of these functions may run on the audio thread: each one reads or
// writes a file.
class TaJucePersistentStorage
{
public:
    TaJucePersistentStorage() = delete;

    // The stored string, or the empty string when the key holds no string.
    static juce::String QueryStoredPluginString(const juce::String& key);

    // True and *pnValue set when the key holds an integer other than 999
    // (999 means "no value"). Otherwise false and *pnValue unchanged.
    // Integers are set from outside the plug-in; nothing here writes them.
    static bool QueryStoredPluginInt(const juce::String& key, int* pnValue);

    // The stored bytes and their count in *pnSize, or null (and *pnSize
    // unchanged) when the key holds no bytes. The pointer refers to a buffer
    // of the calling thread sized to the value; it stays valid until this
    // thread's next QueryStoredPluginBinary call. Prefer QueryStoredPluginFloat.
    static const char* QueryStoredPluginBinary(const juce::String& key, int* pnSize);

    // True and value set when exactly 4 bytes are stored under the key: one
    // little-endian IEEE-754 float, the form every framework writer uses.
    static bool QueryStoredPluginFloat(const juce::String& key, float& value);

    // The same for a stored parameter value: true only when the float is
    // finite and in 0..1. Another stored number (the file is hand-editable
    // and may be damaged) is logged and treated as absent.
    static bool QueryStoredPluginParamValue(const juce::String& key, float& value);

    // Each writer returns false (and logs why) when the value could not be stored.
    static bool StorePluginString(const juce::String& key, const juce::String& value);
    static bool StorePluginBinary(const juce::String& key, const void* pData, int nNumBytes);
    static bool StorePluginFloat(const juce::String& key, float value);
    static bool DeleteStoredPluginValue(const juce::String& key);

    // Installed, read-only content of the product: <installed-data root>/TAVIK Audio/<registry path>/<name>.
    static juce::String getInstalledFilePath(const juce::String& name);

    // <installed-data root>/Documentation/TAVIK Audio/<manual name>/<manual name> Manual.pdf.
    static juce::String getManualPath();

    // The product's registry path ("Corvane_1"): names its preferences
    // domain and its preset folders. Defined by the product.
    static const juce::String& getRegistryPath();

    // The preferences domain: the maker's prefix followed by getRegistryPath().
    static juce::String getDomain();
};

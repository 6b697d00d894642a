/*
 * Wraps JUCE's VST3 format to find and instantiate the built bundle, and reads and writes the
 * state a host would store for it. All state access goes through getStateInformation and
 * setStateInformation, whose XML keeps the component bytes as base64 text under IComponent.
 * componentState decodes that text and setComponentState replaces it. pluginOwnState then strips
 * JUCE's private-data trailer, and splitState cuts the plug-in's bytes into the framework's and
 * the product's text.
 */
#include "support/Vst3TestHost.h"

#include <gtest/gtest.h>

Vst3TestHost::Vst3TestHost()
{
    // Runs in the constructor, before any instance exists, so Xlib is prepared before a plug-in or
    // its editor opens a display.
    prepareXlibForTests();
}

Vst3TestHost::~Vst3TestHost() = default;

// Three levels up from the .so: its architecture folder, then Contents, then the .vst3 bundle
// folder itself.
juce::File Vst3TestHost::bundle()
{
    // CORVANE_VST3_BINARY is .../<Name>.vst3/Contents/x86_64-linux/<Name>.so
    return juce::File(CORVANE_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
}

juce::PluginDescription Vst3TestHost::description()
{
    juce::OwnedArray<juce::PluginDescription> types;
    m_format.findAllTypesForFile(types, bundle().getFullPathName());
    // EXPECT rather than ASSERT, so the function still returns; an empty description then makes
    // createInstance fail and report its error.
    EXPECT_EQ(types.size(), 1) << "bundle: " << bundle().getFullPathName();
    return types.isEmpty() ? juce::PluginDescription() : *types[0];
}

std::unique_ptr<juce::AudioPluginInstance> Vst3TestHost::createInstance(double sampleRate, int blockSize)
{
    juce::String error;
    // Each call scans the bundle again through description(), and any failure is reported with the
    // format's error text.
    auto instance = m_format.createInstanceFromDescription(description(), sampleRate, blockSize, error);
    EXPECT_NE(instance, nullptr) << error;
    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> Vst3TestHost::createInstanceOf(const juce::File& otherBundle,
                                                                        double sampleRate, int blockSize,
                                                                        juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> types;
    m_format.findAllTypesForFile(types, otherBundle.getFullPathName());
    if (types.isEmpty())
    {
        error = "no plug-in found in " + otherBundle.getFullPathName();
        return nullptr;
    }
    // Only the first type found in the other bundle is instantiated.
    return m_format.createInstanceFromDescription(*types[0], sampleRate, blockSize, error);
}

juce::MemoryBlock Vst3TestHost::componentState(juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation(hostState);
    // Null when the host's state is not JUCE's binary XML; the check below turns that, or a
    // missing or undecodable IComponent, into a test failure and an empty block.
    auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock component;
    if (xml == nullptr || xml->getChildByName("IComponent") == nullptr
        || ! component.fromBase64Encoding(xml->getChildByName("IComponent")->getAllSubText()))
    {
        ADD_FAILURE() << "no component state";
        return {};
    }
    return component;
}

bool Vst3TestHost::setComponentState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& componentBytes)
{
    juce::MemoryBlock hostState;
    // The current state is read first so that only IComponent changes; every other part of the
    // host's XML is written back as it was.
    instance.getStateInformation(hostState);
    auto xml = juce::AudioProcessor::getXmlFromBinary(hostState.getData(), (int) hostState.getSize());
    auto* component = xml != nullptr ? xml->getChildByName("IComponent") : nullptr;
    if (component == nullptr)
        return false;

    // The old base64 text is removed rather than appended to, so the element holds only the new
    // bytes.
    component->deleteAllTextElements();
    component->addTextElement(componentBytes.toBase64Encoding());
    juce::MemoryBlock newState;
    juce::AudioProcessor::copyXmlToBinary(*xml, newState);
    instance.setStateInformation(newState.getData(), (int) newState.getSize());
    return true;
}

juce::MemoryBlock Vst3TestHost::pluginOwnState(juce::AudioPluginInstance& instance)
{
    const auto component = componentState(instance);

    // Trailer: 8 zero bytes, private data, its 64-bit size, "JUCEPrivateData".
    const juce::String marker("JUCEPrivateData");
    const auto* bytes = static_cast<const char*>(component.getData());
    const auto size = component.getSize();
    const auto markerSize = (size_t) marker.length();
    // Anything shorter than the marker plus 16 bytes cannot hold the zero bytes and the size, and
    // a missing marker means there is no trailer; in both cases the whole component is the
    // plug-in's own.
    if (size < markerSize + 16 || juce::String(bytes + size - markerSize, markerSize) != marker)
        return component;
    juce::uint64 privateSize = 0;
    // The 64-bit size sits in the 8 bytes just before the marker and is copied in this machine's
    // byte order.
    std::memcpy(&privateSize, bytes + size - markerSize - 8, 8);
    // Example: 100 bytes with the 15-byte marker and 20 private bytes leave 100 - 15 - 8 - 20 - 8
    // = 49 own bytes at the front.
    const auto ownSize = size - markerSize - 8 - (size_t) privateSize - 8;
    return juce::MemoryBlock(bytes, ownSize);
}

bool Vst3TestHost::setPluginOwnState(juce::AudioPluginInstance& instance, const juce::MemoryBlock& ownState)
{
    // Without JUCE's private-data trailer the wrapper hands every byte to the plug-in.
    return setComponentState(instance, ownState);
}

Vst3TestHost::StateParts Vst3TestHost::splitState(const juce::MemoryBlock& ownState)
{
    StateParts parts;
    const auto* bytes = static_cast<const char*>(ownState.getData());
    const auto size = ownState.getSize();
    // The block starts with the "VC2!" tag and a 4-byte little-endian length; 9 bytes is the
    // smallest block, with two empty texts and the one byte between them. A block that fails
    // either check returns both strings empty.
    if (size < 9 || std::memcmp(bytes, "VC2!", 4) != 0)
        return parts;
    const auto length = (size_t) juce::ByteOrder::littleEndianInt(bytes + 4);
    // The framework text fills bytes 8 to 8 + length - 1, one byte after it is skipped, and the
    // rest is the product text. Example: size 30 and length 10 give framework bytes 8 to 17, byte
    // 18 skipped, and 11 product bytes from 19 to 29.
    if (8 + length + 1 > size)
        return parts;
    parts.frameworkXml = juce::String::fromUTF8(bytes + 8, (int) length);
    parts.productXml = juce::String::fromUTF8(bytes + 9 + length, (int) (size - 9 - length));
    return parts;
}

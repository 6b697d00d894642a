#include "framework/processor/TaJuceResources.h"

#include <cstring>

#if TAJUCE_HAS_BINARY_DATA
 #include "BinaryData.h"
#endif

const char* BinaryData_getNamedResource(const char* name, int& size)
{
    size = 0;
    if (name == nullptr || *name == 0)
        return nullptr;

#if TAJUCE_HAS_BINARY_DATA
    // The generated lookup matches on a hash of the name only; comparing the
    // names first makes an unknown name that shares a hash find nothing.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (std::strcmp(BinaryData::namedResourceList[i], name) == 0)
        {
            int nSize = 0;
            if (auto* pData = BinaryData::getNamedResource(BinaryData::namedResourceList[i], nSize))
            {
                size = nSize;
                return pData;
            }
            return nullptr;
        }
#endif

    return nullptr;
}

juce::Image getNamedResourceImage(const char* name)
{
    int size = 0;
    const char* bytes = BinaryData_getNamedResource(name, size);
    return bytes != nullptr ? juce::ImageFileFormat::loadFrom(bytes, (size_t) size) : juce::Image();
}

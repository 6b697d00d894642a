#include "framework/processor/TaJuceResources.h"

#include <cstring>

#if TAJUCE_HAS_BINARY_DATA
 #include <BinaryData.h>
#endif

const char* BinaryData_getNamedResource(const char* name, int& size)
{
    size = 0;
    if (name == nullptr || *name == 0)
        return nullptr;
#if TAJUCE_HAS_BINARY_DATA
    // JUCE's generated lookup compares name hashes only: match the name itself.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        if (std::strcmp(BinaryData::namedResourceList[i], name) == 0)
            return BinaryData::getNamedResource(BinaryData::namedResourceList[i], size);
#endif
    return nullptr;
}

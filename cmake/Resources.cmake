# Embedded images and font atlases, looked up by name: every PNG under
# resources/ becomes a resource named after its file, with the characters
# a C++ name cannot hold turned into "_" (fonts/FONT_FontText10.png ->
# "FONT_FontText10_png"). The images are generated separately; until any
# exist the build has no resource target and every lookup finds nothing.
file(GLOB_RECURSE CORVANE_RESOURCE_FILES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/resources/*.png)

if(CORVANE_RESOURCE_FILES)
    list(SORT CORVANE_RESOURCE_FILES)   # a stable order keeps the generated code stable
    juce_add_binary_data(CorvaneBinaryData
        HEADER_NAME BinaryData.h
        NAMESPACE BinaryData
        SOURCES ${CORVANE_RESOURCE_FILES})
    target_link_libraries(Corvane PRIVATE CorvaneBinaryData)
    # PUBLIC so that tests linking the shared code know resources exist too.
    target_compile_definitions(Corvane PUBLIC TAJUCE_HAS_BINARY_DATA=1)
endif()

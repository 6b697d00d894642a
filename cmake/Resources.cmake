# Embedded images and font atlases, looked up by name: JUCE's binary-data
# naming turns resources/fonts/FONT_FontText10.png into "FONT_FontText10_png".
# The images are made by tools/gui-resources (committed outputs).
file(GLOB_RECURSE CORVANE_RESOURCE_FILES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/resources/*.png)
if(CORVANE_RESOURCE_FILES)   # empty only before the generator's first run
    list(SORT CORVANE_RESOURCE_FILES)   # a stable order keeps the generated code stable
    juce_add_binary_data(CorvaneBinaryData
        HEADER_NAME BinaryData.h
        NAMESPACE BinaryData
        SOURCES ${CORVANE_RESOURCE_FILES})
    target_link_libraries(Corvane PRIVATE CorvaneBinaryData)
    target_compile_definitions(Corvane PUBLIC TAJUCE_HAS_BINARY_DATA=1)
endif()

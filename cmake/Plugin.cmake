# The VST3 plug-in. juce_add_plugin makes two targets: "Corvane", the shared
# code (JUCE modules, framework and product compiled once), and "Corvane_VST3",
# the bundle. Tests, tools and benchmarks link "Corvane" too.
juce_add_plugin(Corvane
    PRODUCT_NAME "TAVIK Corvane"
    COMPANY_NAME "TAVIK Audio"
    PLUGIN_MANUFACTURER_CODE TVKQ
    PLUGIN_CODE TACV
    FORMATS VST3
    VST3_CATEGORIES Fx Tools
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS TRUE
    NEEDS_CURL TRUE                      # https for the maker's web links
    COPY_PLUGIN_AFTER_BUILD FALSE)       # installing is the install script's job

juce_generate_juce_header(Corvane)
include(cmake/PatchedJuce.cmake)

file(GLOB_RECURSE CORVANE_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/framework/*.cpp
    ${CMAKE_SOURCE_DIR}/product/*.cpp)
target_sources(Corvane PRIVATE ${CORVANE_SOURCES})
set_source_files_properties(${CORVANE_SOURCES} PROPERTIES COMPILE_OPTIONS "${CORVANE_WARNINGS}")
# The meters' peak scans become vector maxima only when the compiler may
# ignore NaNs and the sign of zero there; nothing else is built this way.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/framework/processor/BlockPeak.cpp APPEND PROPERTY
    COMPILE_OPTIONS -ffinite-math-only -fno-signed-zeros)

# The maker's web server (links, update check, feedback page). Only the one
# file that holds the setting sees it, so changing it rebuilds nothing else.
set(CORVANE_WEB_ADDRESS "https://www.tavikaudio.com" CACHE STRING "Scheme and host of the maker's web server")
if(NOT CORVANE_WEB_ADDRESS MATCHES "^[Hh][Tt][Tt][Pp][Ss]?://[A-Za-z0-9][A-Za-z0-9.-]*(:[0-9]+)?/?$")
    message(FATAL_ERROR "CORVANE_WEB_ADDRESS must be http(s)://host[:port], got '${CORVANE_WEB_ADDRESS}'")
endif()
set_property(SOURCE ${CMAKE_SOURCE_DIR}/framework/processor/TaJuceWebAddress.cpp APPEND PROPERTY
    COMPILE_DEFINITIONS "TAJUCE_WEB_ADDRESS_DEFAULT=\"${CORVANE_WEB_ADDRESS}\"")

target_include_directories(Corvane PUBLIC ${CMAKE_SOURCE_DIR})

target_compile_definitions(Corvane PUBLIC
    JUCE_WEB_BROWSER=0                   # would need gtk/webkit; links open in the desktop's browser
    JUCE_USE_CURL=1
    JUCE_VST3_CAN_REPLACE_VST2=0         # no VST2 SDK here
    JUCE_FORCE_USE_LEGACY_PARAM_IDS=1    # hosts see parameters 0..9 by number
    JUCE_PLUGINHOST_VST3=1               # the test host loads the bundle with the same library
    JUCE_MODAL_LOOPS_PERMITTED=1         # tests drive the message loop
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

target_link_libraries(Corvane
    PRIVATE
        juce::juce_audio_basics
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_cryptography
        juce::juce_gui_extra
        juce::juce_opengl
    PUBLIC
        ${FFTW3_THREADS_LIBRARY}
        PkgConfig::FFTW3
        Threads::Threads
        PkgConfig::CODECS
        juce::juce_recommended_config_flags)

# Executables that link the shared code see the same JUCE headers and switches
# without compiling the modules again.
function(corvane_link_shared_code target)
    target_include_directories(${target} PRIVATE
        $<TARGET_PROPERTY:Corvane,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE
        $<TARGET_PROPERTY:Corvane,COMPILE_DEFINITIONS>)
    target_compile_options(${target} PRIVATE ${CORVANE_WARNINGS})
    target_link_libraries(${target} PRIVATE Corvane)
endfunction()

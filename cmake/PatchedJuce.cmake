# The one change the framework needs inside JUCE: the VST3 edit controller
# hands its saved state to the processor (JUCE's controller ignores it). The
# packaged module stays untouched; configure copies it into the build tree,
# edits the copy and compiles the VST3 wrapper from there.
set(CORVANE_PATCHED_CLIENT "${CMAKE_BINARY_DIR}/patched-juce/juce_audio_plugin_client")
file(REMOVE_RECURSE "${CORVANE_PATCHED_CLIENT}")
file(COPY "${JUCE_MODULES_DIR}/juce_audio_plugin_client" DESTINATION "${CMAKE_BINARY_DIR}/patched-juce")

set(wrapper "${CORVANE_PATCHED_CLIENT}/VST3/juce_VST3_Wrapper.cpp")
file(READ "${wrapper}" text)

function(corvane_patch_once anchor replacement)
    string(FIND "${text}" "${anchor}" first)
    string(FIND "${text}" "${anchor}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "JUCE's VST3 wrapper changed: cannot place the controller-state hook")
    endif()
    string(REPLACE "${anchor}" "${replacement}${anchor}" patched "${text}")
    set(text "${patched}" PARENT_SCOPE)
endfunction()

corvane_patch_once("class JuceVST3EditController : public Vst::EditController,"
"} // namespace juce

// Defined by the framework: passes a controller state to the processor.
void taJuceForwardEditControllerState (juce::AudioProcessor&, const void* data, int size);

namespace juce
{

")

corvane_patch_once("    tresult PLUGIN_API setComponentState (IBStream* stream) override"
"    tresult PLUGIN_API setState (IBStream* state) override
    {
        if (state == nullptr)
            return kInvalidArgument;

        Steinberg::int64 size = 0;
        if (state->seek (0, IBStream::kIBSeekEnd, &size) != kResultOk || size < 0 || size > std::numeric_limits<int>::max())
            return kResultFalse;
        state->seek (0, IBStream::kIBSeekSet, nullptr);

        MemoryBlock data ((size_t) size);
        Steinberg::int32 read = 0;
        if (size > 0 && state->read (data.getData(), (Steinberg::int32) size, &read) != kResultOk)
            return kResultFalse;

        if (auto* processor = getPluginInstance())
            ::taJuceForwardEditControllerState (*processor, data.getData(), (int) read);

        return kResultOk;
    }

")
file(WRITE "${wrapper}" "${text}")

get_target_property(client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(TRANSFORM client_sources REPLACE "^.*/juce_audio_plugin_client_VST3\\.cpp$"
     "${CORVANE_PATCHED_CLIENT}/juce_audio_plugin_client_VST3.cpp")
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${client_sources}")

# Changes the framework needs inside JUCE's VST3 wrapper. The packaged modules
# stay untouched; configure copies the plug-in client module (and the one
# header of the processors module the wrapper needs changed) into the build
# tree, edits the copies and compiles the VST3 wrapper from there.
#
# Each patch names what it mends and needs its anchor exactly once: a JUCE
# version that changed (or already fixed) the code stops the configure step
# instead of being patched twice or in the wrong place.
set(CORVANE_PATCHED_JUCE "${CMAKE_BINARY_DIR}/patched-juce")
set(CORVANE_PATCHED_CLIENT "${CORVANE_PATCHED_JUCE}/juce_audio_plugin_client")
file(REMOVE_RECURSE "${CORVANE_PATCHED_JUCE}")
file(COPY "${JUCE_MODULES_DIR}/juce_audio_plugin_client" DESTINATION "${CORVANE_PATCHED_JUCE}")
file(COPY "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/juce_VST3Common.h"
     DESTINATION "${CORVANE_PATCHED_JUCE}/juce_audio_processors/format_types")

# mode INSERT puts replacement before the anchor, REPLACE puts it instead.
function(corvane_patch_once what mode anchor replacement)
    string(FIND "${text}" "${anchor}" first)
    string(FIND "${text}" "${anchor}" last REVERSE)
    if(first EQUAL -1 OR NOT first EQUAL last)
        message(FATAL_ERROR "JUCE's code changed: cannot place the patch that ${what} (its anchor is missing or not unique)")
    endif()
    if(mode STREQUAL "INSERT")
        string(REPLACE "${anchor}" "${replacement}${anchor}" patched "${text}")
    else()
        string(REPLACE "${anchor}" "${replacement}" patched "${text}")
    endif()
    set(text "${patched}" PARENT_SCOPE)
endfunction()

#-------------------------------------------------------------------------------
set(wrapper "${CORVANE_PATCHED_CLIENT}/VST3/juce_VST3_Wrapper.cpp")
file(READ "${wrapper}" text)

corvane_patch_once("hands the edit controller's saved state to the processor" INSERT
"class JuceVST3EditController : public Vst::EditController,"
"} // namespace juce

// Defined by the framework: passes a controller state to the processor.
void taJuceForwardEditControllerState (juce::AudioProcessor&, const void* data, int size);

namespace juce
{

")

corvane_patch_once("hands the edit controller's saved state to the processor" INSERT
"    tresult PLUGIN_API setComponentState (IBStream* stream) override"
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
corvane_patch_once("stops a damaged private-data size in a saved state from wrapping the state size around" REPLACE
"                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                if (privateDataSize > 0)
                    setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                size -= sizeof (uint64);"
"                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                // Bytes in front of the size field; the private data and its
                // leading zero word must fit in them.
                const auto available = size - jucePrivDataIdentifierSize - sizeof (uint64);

                if (available < sizeof (uint64) || privateDataSize > available - sizeof (uint64)
                    || privateDataSize > (uint64) std::numeric_limits<int>::max())
                {
                    Logger::writeToLog (\"Host state: the wrapper's trailer claims \" + String (privateDataSize)
                                        + \" bytes of private data in a state of \" + String (sizeAsInt)
                                        + \" bytes; the trailer is ignored\");
                    size = available;
                }
                else
                {
                    size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                    if (privateDataSize > 0)
                        setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                    size -= sizeof (uint64);
                }")

corvane_patch_once("refreshes each parameter's default with its title, so a default the processor moved reaches the host" REPLACE
"            anyUpdated     |= updateParamIfChanged (info.units,      param.getLabel());
"
"            anyUpdated     |= updateParamIfChanged (info.units,      param.getLabel());

            // The wrapper otherwise copies the default once, when the controller
            // is set up; the processor may move it later (when the layout is known).
            const auto newDefault = (Vst::ParamValue) jlimit (0.0f, 1.0f, param.getDefaultValue());

            if (info.defaultNormalizedValue != newDefault)
            {
                info.defaultNormalizedValue = newDefault;
                anyUpdated = true;
            }
")

# Hosts such as Ardour, and JUCE's own hosting, hand every view the same run
# loop; erasing by key dropped them all when the first view went.
corvane_patch_once("keeps the event loop of the views still attached when one view goes, and gives the plug-in's own message thread the work back when the last one goes" REPLACE
"            refreshAttachedEventLoop ([this, runLoop] { hostRunLoops.erase (runLoop); });
"
"        {
            // Views may share one run loop: forget this view's entry only.
            refreshAttachedEventLoop ([this, runLoop]
            {
                const auto entry = hostRunLoops.find (runLoop);

                if (entry != hostRunLoops.end())
                    hostRunLoops.erase (entry);
            });

            // Nothing of the host's runs our messages and timers any more; a
            // host may keep the removed view for a long while, so the
            // plug-in's own thread takes over now rather than at its release.
            if (hostRunLoops.empty() && ! messageThread->isRunning())
                hostMessageThreadState.setStateWithAction (HostMessageThreadAttached::no,
                                                           [this] { messageThread->start(); });
        }
")

corvane_patch_once("includes the event loop's internal header once, now that the patched message thread's header includes it" REPLACE
" #include \"juce_events/native/juce_linux_EventLoopInternal.h\"
 #include <unordered_map>"
" #include <unordered_map>")

corvane_patch_once("compiles the wrapper against the patched copy of juce_VST3Common.h" REPLACE
"#include <juce_audio_processors/format_types/juce_VST3Common.h>"
"#include \"../../juce_audio_processors/format_types/juce_VST3Common.h\"")
file(WRITE "${wrapper}" "${text}")

#-------------------------------------------------------------------------------
set(common "${CORVANE_PATCHED_JUCE}/juce_audio_processors/format_types/juce_VST3Common.h")
file(READ "${common}" text)
corvane_patch_once("stops the wrapper copying each input bus's channel mapping (a heap allocation) on every block" REPLACE
"            const auto mapping = map[busIndex];"
"            const auto& mapping = map[busIndex];")
file(WRITE "${common}" "${text}")

#-------------------------------------------------------------------------------
# Until a view is attached the plug-in runs its messages on a thread of its own.
set(message_thread "${CORVANE_PATCHED_CLIENT}/utility/juce_LinuxMessageThread.h")
file(READ "${message_thread}" text)
corvane_patch_once("names the plug-in's own message thread within the 15 characters Linux allows" INSERT
"
        threadInitialised.signal();"
"
        // Linux refuses a thread name longer than 15 characters, and JUCE's is:
        // the thread carried the name of the host's thread that started it.
        Thread::setCurrentThreadName (getThreadName().substring (0, 15));")

# JUCE wakes that thread every millisecond to look for work: a thousand
# wake-ups a second in every host that merely loads the plug-in. It sleeps
# here until a descriptor of JUCE's event loop (the message queue's socket,
# which timers post to, and the X connection) or its own wake-up descriptor
# is ready.
corvane_patch_once("lets the plug-in's own message thread sleep until a message or event is due" INSERT
"namespace juce
{

// Implemented in juce_linux_Messaging.cpp"
"#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include \"juce_events/native/juce_linux_EventLoopInternal.h\"

")
corvane_patch_once("lets the plug-in's own message thread sleep until a message or event is due" REPLACE
"class MessageThread : public Thread
{"
"class MessageThread : public Thread,
                      private LinuxEventLoopInternal::Listener
{")
corvane_patch_once("lets the plug-in's own message thread sleep until a message or event is due" REPLACE
"        MessageManager::getInstance()->stopDispatchLoop();
        stop();
    }"
"        MessageManager::getInstance()->stopDispatchLoop();
        stop();
        ::close (wakeUpFd);
    }")
corvane_patch_once("lets the plug-in's own message thread sleep until a message or event is due" REPLACE
"        signalThreadShouldExit();
        stopThread (-1);"
"        signalThreadShouldExit();
        wakeUp();
        stopThread (-1);")
corvane_patch_once("lets the plug-in's own message thread sleep until a message or event is due" REPLACE
"
        threadInitialised.signal();

        while (! threadShouldExit())
        {
            if (! dispatchNextMessageOnSystemQueue (true))
                Thread::sleep (1);
        }
    }

private:"
"
        // Before start() returns, so the host's thread is not registering
        // its own listener at the same moment.
        LinuxEventLoopInternal::registerLinuxEventLoopListener (*this);

        threadInitialised.signal();

        while (! threadShouldExit())
        {
            if (! dispatchNextMessageOnSystemQueue (true))
                sleepUntilSomethingIsReady();
        }

        LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this);
    }

private:
    // Not the event loop's own sleepUntilNextEvent: that polls under the
    // loop's lock and would stall a host thread registering or listing
    // descriptors for as long as this thread sleeps. This polls a copy.
    void sleepUntilSomethingIsReady()
    {
        // A safety net: messages, timers and changes to the descriptors all
        // wake the thread, X events that Xlib already read off its
        // connection do not.
        // Two seconds, as JUCE's own dispatch loop waits at most.
        constexpr int safetyTimeoutMs = 2000;

        pollFds.clear();
        pollFds.push_back ({ wakeUpFd, POLLIN, 0 });

        for (auto fd : LinuxEventLoopInternal::getRegisteredFds())
            pollFds.push_back ({ fd, POLLIN, 0 });

        if (::poll (pollFds.data(), (nfds_t) pollFds.size(), safetyTimeoutMs) > 0 && pollFds.front().revents != 0)
        {
            eventfd_t count = 0;
            ::eventfd_read (wakeUpFd, &count);
        }
    }

    void wakeUp()
    {
        ::eventfd_write (wakeUpFd, 1);
    }

    // Any thread: the set of descriptors to watch changed.
    void fdCallbacksChanged() override
    {
        wakeUp();
    }

    const int wakeUpFd = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::vector<pollfd> pollFds;
")
file(WRITE "${message_thread}" "${text}")

get_target_property(client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(TRANSFORM client_sources REPLACE "^.*/juce_audio_plugin_client_VST3\\.cpp$"
     "${CORVANE_PATCHED_CLIENT}/juce_audio_plugin_client_VST3.cpp")
set_property(TARGET juce_audio_plugin_client_VST3 PROPERTY INTERFACE_SOURCES "${client_sources}")

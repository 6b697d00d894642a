#pragma once

#include <JuceHeader.h>

#include <atomic>

class TaJuceProfilerItem;
class TaOglComponent;

// Where the diagnostics read the keyboard, the mouse and the clock: the real
// devices by default. Tests put their own source in its place, so key presses
// can be played to the render thread's polling without a keyboard.
class TaJuceDiagnosticsInput
{
public:
    virtual ~TaJuceDiagnosticsInput() = default;

    // JUCE's key table and modifier state belong to the message thread: there
    // these ask the devices, elsewhere (frames) they give what the message
    // thread last sampled. Keys other than F1 to F12 read as up off it.
    virtual bool isKeyDown(int keyCode);
    virtual juce::ModifierKeys getModifiers();
    virtual juce::Point<int> getMouseScreenPosition() { return juce::Desktop::getMousePosition(); }
    virtual juce::int64 getCurrentTimeMillis() { return juce::Time::currentTimeMillis(); }
    // The driver's text for GL_VERSION and the like; empty without a current context.
    virtual juce::String getOpenGLString(GLenum name);

    // Message thread: samples the function keys and the modifiers for frames.
    static void sampleKeysForFrames();

    // The source in use; set null to go back to the real devices.
    static TaJuceDiagnosticsInput& get();
    static void set(TaJuceDiagnosticsInput* input);
};

// The developer overlays' switches. One set for the process, so a key acts
// once for every open editor and the overlays survive closing a window.
namespace TaJuceDiagnostics
{
inline std::atomic<bool> s_bHasCheckedOpenGLCompatibility { false };
inline std::atomic<int> displayComponentUnderMouse { 0 };   // 0 off, 1 outlines and texts, 2 outlines
inline std::atomic<bool> displayGridToggles { false };
inline std::atomic<bool> displayPluginSessionInfo { false };
inline std::atomic<int> displayPerformanceInformation { 0 }; // TaJuceEditorBase::PerformanceRenderTypeEnum
// F9 window sweep (message thread): the phase of the window's size.
inline float s_fWindowScaleAngle = 0.0f;
// Set while a key is held after it has acted; cleared once it is seen up.
inline std::atomic<bool> f1Released { false }, f2Released { false }, f3Released { false }, f4Released { false },
                         f6Released { false }, f7Released { false }, f8Released { false };

// The stored "ShowDebugFeatures" switch: present and not 0. On the message
// thread it is read from the file; elsewhere (frames) it is the value the
// message thread keeps current (TaJuceDiagnosticsSwitches).
bool areDebugFeaturesOn();
// Everything back to its start (tests).
void resetProcessState();

// Render thread: a timing scale of msSpan milliseconds across r with the
// item's last duration as a bar and its maximum as a mark.
void drawGraph(TaOglComponent* canvas, juce::Rectangle<int> r, int msSpan, float expectedMs, const TaJuceProfilerItem& item);

// The histogram's scale: total, mean, modal bucket and the scale top.
struct HistogramSummary
{
    juce::int64 total = 0;
    int mean = 0;
    int modal = 0;
    juce::int64 top = 100;
};
HistogramSummary summariseHistogram(const int* counts, int numBuckets, bool linear);
} // namespace TaJuceDiagnostics

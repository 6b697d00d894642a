// The editor base's post-render pass: the developer overlays drawn over every
// frame, the key switches that control them and the dumps they write.

#include "framework/gui/TaJuceComponentInspection.h"
#include "framework/gui/TaJuceDiagnostics.h"
#include "framework/gui/TaJuceDiagnosticsSwitches.h"
#include "framework/gui/TaJuceEditorBase.h"
#include "framework/gui/TaJuceOglFont.h"
#include "framework/gui/TaOglFunctions.h"
#include "framework/processor/TaJuceAsyncMD5.h"
#include "framework/processor/TaJuceIdentity.h"
#include "framework/processor/TaJucePersistentStorage.h"
#include "framework/processor/TaJuceProcessorBase.h"

#include <cmath>

using namespace juce::gl;

namespace
{
// set() replaces this pointer; while it is null get() falls back to the default instance. It is
// atomic because frames on the render thread read it.
std::atomic<TaJuceDiagnosticsInput*> s_pInput { nullptr };

TaJuceDiagnosticsInput& defaultInput()
{
    // A function-local static, built on the first call and shared by every editor in the process.
    static TaJuceDiagnosticsInput input;
    return input;
}

// The checksum of the plug-in's own binary, computed in the background the
// first time the profiling overlay is shown; kept until the process ends.
TaJuceAsyncMD5& getPluginChecksum(const juce::File& file)
{
    // Built once, from the file of the first call; later calls return that same object whatever
    // file they pass.
    static TaJuceAsyncMD5 pluginChecksum(file);
    return pluginChecksum;
}

// Render thread: requests plain (untextured) drawing in a colour.
void requestShapeColour(TaOglComponent& canvas, juce::Colour colour)
{
    // Texturing is switched off so that the shape does not pick up the texture of an earlier quad;
    // the colour is applied with the rest of the state in oglStateApply.
    canvas.glSetFlag(GL_TEXTURE_2D, false);
    canvas.glColour(colour);
}

// Render thread: a one-pixel line as GL_LINES.
void drawLine(TaOglComponent& canvas, juce::Colour colour, float x1, float y1, float x2, float y2)
{
    requestShapeColour(canvas, colour);
    // The raw begin/end below bypasses the canvas's helpers, so the requested flag and colour are
    // applied first.
    canvas.oglStateApply();
    auto& f = canvas.gl();
    f.begin(GL_LINES);
    f.vertex2f(x1, y1);
    f.vertex2f(x2, y2);
    f.end();
}

// Applies a key's edge: acts once on the first frame it is seen down.
template <typename Action>
void onKeyPress(bool down, std::atomic<bool>& released, Action action)
{
    // The flag means "already handled": it is cleared while the key is up. exchange(true) returns
    // false only on the first frame the key is seen down. For example, a key held for three frames
    // acts once; letting it go and pressing it again acts again.
    if (! down)
    {
        released = false;
        return;
    }
    if (! released.exchange(true))
        action();
}

// Black at 150 of 255 alpha, under the session info and the diagnostics text.
const juce::Colour kOverlayBackground = juce::Colours::black.withAlpha((juce::uint8) 150);

// The order fixes the bit of each key in s_nFunctionKeysDown: index n is F(n + 1). Twelve keys fit
// in the 32-bit mask.
const int kaFunctionKeys[] { juce::KeyPress::F1Key, juce::KeyPress::F2Key, juce::KeyPress::F3Key, juce::KeyPress::F4Key,
                             juce::KeyPress::F5Key, juce::KeyPress::F6Key, juce::KeyPress::F7Key, juce::KeyPress::F8Key,
                             juce::KeyPress::F9Key, juce::KeyPress::F10Key, juce::KeyPress::F11Key, juce::KeyPress::F12Key };
// Written by sampleKeysForFrames on the message thread and read by frames on the render thread.
std::atomic<juce::uint32> s_nFunctionKeysDown { 0 }; // bit n: F(n + 1)
std::atomic<int> s_nModifiersForFrames { 0 };
} // namespace

bool TaJuceDiagnosticsInput::isKeyDown(int keyCode)
{
    // On the message thread the keyboard is asked directly. Elsewhere the answer comes from the
    // last sample, and any key other than F1 to F12 reads as up. For example, F9 is entry 8, so it
    // reads bit 8.
    if (juce::MessageManager::existsAndIsCurrentThread())
        return juce::KeyPress::isKeyCurrentlyDown(keyCode);
    const auto down = s_nFunctionKeysDown.load();
    for (size_t n = 0; n < std::size(kaFunctionKeys); ++n)
        if (kaFunctionKeys[n] == keyCode)
            return (down >> n) & 1u;
    return false;
}

juce::ModifierKeys TaJuceDiagnosticsInput::getModifiers()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        return juce::ModifierKeys::getCurrentModifiersRealtime();
    // These are raw flags from the last sample. They stay zero, meaning no modifiers, until the
    // first sample is taken.
    return juce::ModifierKeys(s_nModifiersForFrames.load());
}

void TaJuceDiagnosticsInput::sampleKeysForFrames()
{
    // Builds the mask of keys held down. For example, F1 and F3 down gives bits 0 and 2, a mask of
    // 5.
    juce::uint32 down = 0;
    for (size_t n = 0; n < std::size(kaFunctionKeys); ++n)
        if (juce::KeyPress::isKeyCurrentlyDown(kaFunctionKeys[n]))
            down |= 1u << n;
    s_nFunctionKeysDown = down;
    s_nModifiersForFrames = juce::ModifierKeys::getCurrentModifiersRealtime().getRawFlags();
}

TaJuceDiagnosticsInput& TaJuceDiagnosticsInput::get()
{
    auto* input = s_pInput.load();
    return input != nullptr ? *input : defaultInput();
}

juce::String TaJuceDiagnosticsInput::getOpenGLString(GLenum name)
{
    // glGetString needs a current context on this thread. Without one, and when GL returns null,
    // the result is an empty string.
    if (juce::OpenGLContext::getCurrentContext() == nullptr)
        return {};
    const auto* text = glGetString(name);
    return text != nullptr ? juce::String((const char*) text) : juce::String();
}

void TaJuceDiagnosticsInput::set(TaJuceDiagnosticsInput* input)
{
    // Passing nullptr brings back the default instance.
    s_pInput = input;
}

bool TaJuceDiagnostics::areDebugFeaturesOn()
{
    // The message thread may read the file; a frame takes the value it keeps.
    if (juce::MessageManager::existsAndIsCurrentThread())
        return TaJuceDiagnosticsSwitches::readDebugFeaturesNow();
    return TaJuceDiagnosticsSwitches::isDebugFeaturesOn();
}

void TaJuceDiagnostics::resetProcessState()
{
    // Turns every process-wide overlay off and clears the key-edge flags, so a key already held
    // acts on the next frame that sees it. It also lets the driver check run again.
    s_bHasCheckedOpenGLCompatibility = false;
    displayComponentUnderMouse = 0;
    displayGridToggles = false;
    displayPluginSessionInfo = false;
    displayPerformanceInformation = 0;
    s_fWindowScaleAngle = 0.0f;
    for (auto* flag : { &f1Released, &f2Released, &f3Released, &f4Released, &f6Released, &f7Released, &f8Released })
        *flag = false;
}

// Render thread.
void TaJuceDiagnostics::drawGraph(TaOglComponent* canvas, juce::Rectangle<int> r, int msSpan, float expectedMs,
                                  const TaJuceProfilerItem& item)
{
    // A zero span would divide by zero below; a rectangle with no width has nothing to draw in.
    if (canvas == nullptr || msSpan <= 0 || r.getWidth() <= 0)
        return;
    const int width = r.getWidth(), height = r.getHeight(), bottom = r.getBottom();
    const auto tickColour = juce::Colours::white.withAlpha(0.75f);
    auto tick = [&](int x, int h) { canvas->glFillRect({ x, bottom - h, 1, h }, tickColour); };

    requestShapeColour(*canvas, tickColour);
    float scale = 0.0f;
    // scale is in pixels per millisecond. At one pixel or more per ms there is a tick each ms,
    // full height every 10 and three quarters every 5. For example, width 600 and span 32 give p =
    // 18 and 33 ticks.
    if (const int p = width / msSpan; p >= 1)
    {
        scale = (float) p;
        for (int i = 0; i < width / p; ++i)
            tick(r.getX() + i * p, i % 10 == 0 ? height : (i % 5 == 0 ? height * 3 / 4 : height / 2));
    }
    else if (const int q = 5 * width / msSpan; q >= 1)
    {
        scale = (float) q / 5.0f;
        for (int i = 0; i < 5 * width / q; i += 5)
            tick(r.getX() + (int) ((float) i * scale), i % 10 == 0 ? height : height * 3 / 4);
    }
    else if (const int s = 10 * width / msSpan; s >= 1)
    {
        scale = (float) s / 10.0f;
        for (int i = 0; i < 10 * width / s; i += 10)
            tick(r.getX() + (int) ((float) i * scale), height);
    }
    else
    {
        return;
    }

    // Three markers: a green line at the expected time, a yellow bar for the last duration and a
    // red mark for the maximum.
    if (expectedMs > 0.0f)
        canvas->glFillRect({ r.getX() + (int) (expectedMs * scale), r.getY(), 1, height }, juce::Colours::green);
    const int barEnd = r.getX() + (int) (item.m_dLastDuration * scale);
    canvas->glFillRect(juce::Rectangle<int>::leftTopRightBottom(r.getX(), bottom - 2, barEnd, bottom), juce::Colours::yellow);
    canvas->glFillRect({ r.getX() + (int) (item.m_dMaximumDuration * scale), bottom - 3, 1, 3 }, juce::Colours::red);
}

TaJuceDiagnostics::HistogramSummary TaJuceDiagnostics::summariseHistogram(const int* counts, int numBuckets, bool linear)
{
    // best starts at 100, so a bucket becomes modal only above 100 counts, and the strict > keeps
    // the earlier bucket on a tie. For example, counts {0, 150, 150, 20} give modal 1, total 320,
    // weighted sum 510, mean 1 and top 150.
    HistogramSummary s;
    juce::int64 weighted = 0, largest = 0, best = 100;
    for (int i = 0; i < numBuckets; ++i)
    {
        s.total += counts[i];
        weighted += (juce::int64) i * counts[i];
        largest = juce::jmax(largest, (juce::int64) counts[i]);
        // The modal bucket: the most frequent load, once it has been seen more than 100 times.
        if (counts[i] > best)
        {
            best = counts[i];
            s.modal = i;
        }
    }
    // The mean is a bucket index, rounded down by the integer division; it is 0 while nothing has
    // been counted.
    s.mean = s.total > 0 ? (int) (weighted / s.total) : 0;
    // top is at least 100, so its log10 is at least 2 and the scale never collapses.
    s.top = juce::jmax((juce::int64) 100, largest);
    if (linear)
    {
        // The modal bar may run off the scale so that the others stay readable.
        juce::int64 others = 0;
        for (int i = 0; i < numBuckets; ++i)
            if (i != s.modal)
                others = juce::jmax(others, (juce::int64) counts[i]);
        // In linear mode, counts {5, 1000, 40} give top max(100, 40) = 100, and the modal bar is
        // capped at full height.
        s.top = juce::jmax((juce::int64) 100, others);
    }
    return s;
}

// Render thread.
void TaJuceEditorBase::drawDiagnosticsString(const juce::Rectangle<int>& r, const juce::String& text, juce::Colour colour,
                                             bool alignRight)
{
    // Before the canvas has its 10-pixel font, nothing is drawn.
    auto* font = m_oglComponent.m_pFont10.get();
    if (font == nullptr)
        return;
    m_oglComponent.glColour(colour);
    font->glDrawString(r, text, alignRight ? TaJuceOglFont::eAlignRight : TaJuceOglFont::eAlignLeft, {});
}

// Message thread.
void TaJuceEditorBase::displayOpenGLWindowsErrorMessage()
{
    // Not modal: the render thread keeps drawing every open window while the box is up.
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Open GL Warning",
                                           "The plugin has detected that your graphics driver does not support OpenGL2.0 "
                                           "and above. If your plugin does not look right, please update your graphics drivers.");
    // The box is asynchronous, so this log line is written straight after it is queued.
    juce::Logger::writeToLog("OpenGL incompatibility detected");
}

// Render thread: the pass after the canvas and its children.
void TaJuceEditorBase::postRenderCallbackOuter()
{
    // Runs first, so the GL strings are read before any overlay needs them.
    checkOpenGLDriver();

    // The profiling and under-mouse steps add text to these lines; they are drawn in one box
    // further down.
    juce::StringArray lines;
    // Read once; each step below takes this value and checks it for null itself.
    auto* processor = m_pProcessor;
    if (processor != nullptr && processor->getProfiler().m_bEnabled)
        renderProfilingOverlay(*processor, lines);

    // Images from disk and the inspection overlays only while the user has
    // switched the debug features on; the process-wide overlays stay as they are.
    const bool debugFeatures = TaJuceDiagnostics::areDebugFeaturesOn();
    // The function keys and the reference image act only while the debug features are on.
    if (debugFeatures)
    {
        handleDiagnosticsKeys(processor);
        renderReferenceImage();
    }

    // The F1 cycle: 0 is off, 1 and 2 are the two inspection modes.
    const int underMouse = TaJuceDiagnostics::displayComponentUnderMouse;
    if (underMouse == 1 || underMouse == 2)
        TaJuceComponentInspection::renderComponentsUnderMouse(*this, underMouse, lines);
    if (TaJuceDiagnostics::displayGridToggles)
        TaJuceComponentInspection::renderGridOverlay(*this);
    if (TaJuceDiagnostics::displayPluginSessionInfo && processor != nullptr)
        renderPluginSessionInfo(*processor);
    if (! lines.isEmpty())
        renderDiagnosticsLines(lines);
    // 1 is linear and 2 is logarithmic, as the F8 cycle sets them.
    if (const int type = TaJuceDiagnostics::displayPerformanceInformation; type != 0 && processor != nullptr)
        renderPerformanceInformation((PerformanceRenderTypeEnum) type);

    // The product's hook comes last, so it draws over every overlay.
    postRenderCallback();
}

// Render thread.
void TaJuceEditorBase::checkOpenGLDriver()
{
    auto& input = TaJuceDiagnosticsInput::get();
    // Every editor describes its own context; the driver warning comes once per process.
    if (! m_bHasReadOpenGLStrings)
    {
        // This flag belongs to each editor, so each one reads its own context's strings once. The
        // exchange below is process-wide, so only the first editor's first frame checks the
        // driver.
        m_bHasReadOpenGLStrings = true;
        m_strOpenGLVersion = input.getOpenGLString(GL_VERSION);
        m_strOpenGLVendor = input.getOpenGLString(GL_VENDOR);
        m_strOpenGLRenderer = input.getOpenGLString(GL_RENDERER);
    }
    if (TaJuceDiagnostics::s_bHasCheckedOpenGLCompatibility.exchange(true))
        return;

    const auto extensions = input.getOpenGLString(GL_EXTENSIONS);
    // The version's first word as an integer: "1.4.0 ..." gives 1, and an empty string (no
    // context) gives 0.
    const int major = m_strOpenGLVersion.upToFirstOccurrenceOf(" ", false, false).getIntValue();
    // The warning is queued only when the extension is missing and the major version is 1 or
    // lower.
    if (! extensions.contains("GL_ARB_texture_non_power_of_two") && major <= 1)
    {
        // The box belongs to the message thread, which may need the render
        // lock this frame holds while the box is open.
        juce::MessageManager::callAsync([] { displayOpenGLWindowsErrorMessage(); });
    }
}

// Render thread.
void TaJuceEditorBase::renderProfilingOverlay(TaJuceProcessorBase& processor, juce::StringArray& lines)
{
    // The checksum starts on the first profiling frame; until its queue empties the line shows
    // "...".
    auto& checksum = getPluginChecksum(juce::File(m_strPluginPath));
    const juce::String checksumText = checksum.isQueueEmpty() ? checksum.md5.toHexString().toUpperCase() : juce::String("...");

    lines.add("Transport time: " + processor.getTimecodeAsString());
    lines.add("Block Size: " + juce::String(processor.getBlockSize()));
    lines.add("Plug-in path: " + m_strPluginPath);
    lines.add("Plug-in time-stamp: " + m_strPluginTimeStamp);
    lines.add("Plug-in checksum: " + checksumText);
    auto& profiler = processor.getProfiler();
    for (int i = 0; i < profiler.getNumItems(); ++i)
        lines.add(profiler.getItem(i).getDisplay());

    // This is a bottom strip up to 20 px high, with two rows up to 10 px each and a label column
    // up to 40 px wide. For example, with h = 300 the GUI row is y 280 to 290 and the PROC row is
    // 290 to 300.
    const int w = getWidth(), h = getHeight();
    const int bh = juce::jmin(h, 20);
    requestShapeColour(m_oglComponent, juce::Colours::black.withAlpha(0.5f));
    m_oglComponent.glFillRect(juce::Rectangle<int>::leftTopRightBottom(0, h - bh, w, h));
    const int r1 = juce::jmin(h, 10), lw = juce::jmin(w, 40);

    drawDiagnosticsString({ 0, h - bh, lw, r1 }, "GUI:", juce::Colours::white, true);
    if (profiler.getNumItems() > TaJuceProfiler::itemEditorRender)
        TaJuceDiagnostics::drawGraph(&m_oglComponent, { lw, h - bh, w - lw, r1 }, 32, 16.666666f,
                                     profiler.getItem(TaJuceProfiler::itemEditorRender));

    const double sampleRate = processor.getSampleRate();
    // The last block's size when one has been seen, otherwise the configured block size.
    const int block = processor.getLastBlockSize() != 0 ? processor.getLastBlockSize() : processor.getBlockSize();
    if (sampleRate != 0.0 && block != 0 && profiler.getNumItems() > TaJuceProfiler::itemProcessBlock)
    {
        // The time one block lasts, in ms. For example, 512 samples at 48000 Hz give 10.67 ms, and
        // the span is 1.5 times that, 16 ms.
        const float expected = (float) ((double) block * 1000.0 / sampleRate);
        // This row is whatever height the strip has left, up to 10 px.
        const int r2 = juce::jmin(bh - r1, 10);
        drawDiagnosticsString({ 0, h - bh + r1, lw, r2 }, "PROC:", juce::Colours::white, true);
        TaJuceDiagnostics::drawGraph(&m_oglComponent, { lw, h - bh + r1, w - lw, r2 }, juce::jmax((int) (1.5f * expected), 1),
                                     expected, profiler.getItem(TaJuceProfiler::itemProcessBlock));
    }

    // channelText gives "none" when the processor has no such bus.
    lines.add("Input config: " + channelText(processor.getBus(true, 0)));
    lines.add("Output config: " + channelText(processor.getBus(false, 0)));
    // The product's extra lines come after the framework's.
    addPostRenderStrings(lines);
}

// Render thread.
void TaJuceEditorBase::handleDiagnosticsKeys(TaJuceProcessorBase* processor)
{
    using namespace TaJuceDiagnostics;
    // Keys and modifiers come through get(), so frames read the message thread's last sample.
    auto& input = TaJuceDiagnosticsInput::get();
    const auto mods = input.getModifiers();
    auto down = [&input](int key) { return input.isKeyDown(key); };

    // F1 cycles the under-mouse overlay from 0 to 1 to 2 and back to 0.
    onKeyPress(down(juce::KeyPress::F1Key), f1Released,
               [] { displayComponentUnderMouse = (displayComponentUnderMouse + 1) % 3; });
    onKeyPress(down(juce::KeyPress::F2Key), f2Released, [] { displayGridToggles = ! displayGridToggles; });

    // Letting go of any of the three modifiers counts as letting go of F3.
    const bool f3 = down(juce::KeyPress::F3Key) && mods.isShiftDown() && mods.isAltDown() && mods.isCommandDown();
    // Needs F3 together with Shift, Alt and Command. It logs the mouse position in top-level
    // coordinates and then dumps the whole component tree.
    onKeyPress(f3, f3Released, [this, &input] {
        if (auto* top = getTopLevelComponent())
        {
            const auto mouse = top->getLocalPoint(nullptr, input.getMouseScreenPosition());
            juce::Logger::outputDebugString("Mouse coordinates: (" + juce::String(mouse.x) + "," + juce::String(mouse.y) + ")");
            TaJuceComponentInspection::dumpComponentTree(top, {}, true, {});
        }
    });

    onKeyPress(down(juce::KeyPress::F4Key), f4Released, [] { displayPluginSessionInfo = ! displayPluginSessionInfo; });
    // Without a processor the press is still taken, but nothing is dumped.
    onKeyPress(down(juce::KeyPress::F6Key), f6Released, [this, processor] {
        if (processor != nullptr)
            dumpParameters(*processor);
    });
    onKeyPress(down(juce::KeyPress::F7Key), f7Released, [this, &mods] {
        // The folder is searched and the image read on the message thread,
        // never in a frame.
        const bool backwards = mods.isShiftDown();
        if (juce::MessageManager::existsAndIsCurrentThread())
            stepReferenceImage(backwards);
        else
            juce::MessageManager::callAsync([editor = juce::Component::SafePointer<TaJuceEditorBase>(this), backwards] {
                if (editor != nullptr)
                    editor->stepReferenceImage(backwards);
            });
    });
    onKeyPress(down(juce::KeyPress::F8Key), f8Released, [processor, &mods] {
        // Shift+F8 clears the load histogram while the overlay is on. Any other F8, Shift+F8 while
        // it is off included, cycles off, then linear, then logarithmic.
        if (mods.isShiftDown() && displayPerformanceInformation != 0)
        {
            if (processor != nullptr)
                processor->getLoadHistogram().clear();
        }
        else
        {
            displayPerformanceInformation = (displayPerformanceInformation + 1) % 3;
        }
    });
}

// Render thread, on F6: the current values in the preset file's layout.
void TaJuceEditorBase::dumpParameters(TaJuceProcessorBase& processor)
{
    // Only parameters that affect presets are written, each as an attribute named by its id and
    // holding its value as a double.
    juce::XmlElement root("TAVIKAudioPreset");
    auto* parameters = root.createNewChildElement("Parameters");
    for (int i = 0; i < processor.getNumParameters(); ++i)
        if (processor.isParameterThatAffectsPresets(i))
            parameters->setAttribute(processor.getParameterIdName(i), (double) processor.getParam(i).value);
    root.setAttribute("RegistryPath", TaJucePersistentStorage::getRegistryPath());
    root.setAttribute("Version", getPluginVersionString());
    root.setAttribute("FileVersion", processor.getParamMapVersion());

    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;
    // The dump goes to the debug output only; no file is written.
    juce::Logger::outputDebugString(root.toString(format));
}

juce::File TaJuceEditorBase::getReferenceImageFolder() const
{
    // Detached, the channel count is 0; the short name is asked for with this count.
    const int channels = m_pProcessor != nullptr ? m_pProcessor->getNumChannels() : 0;
    // The short name is one folder name, never a path.
    return juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
        .getChildFile("TAVIK Audio")
        .getChildFile(juce::File::createLegalFileName(getPluginShortName(channels)));
}

// Message thread, on F7: the next (or previous) image of the user's reference folder.
void TaJuceEditorBase::stepReferenceImage(bool backwards)
{
    // Only the user's own folder: links that lead elsewhere are not followed.
    juce::Array<juce::File> files;
    const auto folder = getReferenceImageFolder();
    // The documents folder is resolved through links, so the containment test compares real
    // locations.
    const auto documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getLinkedTarget();
    // The folder must be a real directory, neither it nor its parent a link, lying inside
    // documents. The search is recursive, for .png files, and does not follow links.
    if (folder.isDirectory() && ! folder.isSymbolicLink() && ! folder.getParentDirectory().isSymbolicLink()
        && folder.getLinkedTarget().isAChildOf(documents))
    {
        for (const auto& file : folder.findChildFiles(juce::File::findFiles, true, "*.png", juce::File::FollowSymlinks::no))
            if (! file.isSymbolicLink())
                files.add(file);
    }

    // Hidden: the first file, or the last when going backwards. Shown: the neighbour of the
    // current file. For example, with three files and the third shown, forward gives 3, which is
    // out of range, so the image is hidden and the next F7 starts again at the first. An empty
    // folder always hides.
    int index;
    if (! m_bShowReferenceImage)
        index = backwards ? files.size() - 1 : 0;
    else
        index = files.indexOf(m_referenceImageFile) + (backwards ? -1 : 1);

    // Frames draw what is set here: it changes under their lock.
    if (index >= 0 && index < files.size())
    {
        // Decoded before the lock, so frames never wait for the disk. A file that fails to decode
        // leaves an invalid image, which frames skip.
        const auto image = juce::ImageFileFormat::loadFrom(files[index]);
        const juce::ScopedLock sl(m_oglComponent.m_csRenderLock);
        m_bShowReferenceImage = true;
        m_referenceImageFile = files[index];
        m_referenceImage = image;
        // The texture is made once and reused for each later image.
        if (m_referenceTexture == nullptr)
            m_referenceTexture = std::make_unique<TaOglComponentTexture>();
        m_referenceTexture->setImage(m_referenceImage);
        return;
    }

    // Past either end, or when no image can be found, the overlay is cleared.
    const juce::ScopedLock sl(m_oglComponent.m_csRenderLock);
    m_bShowReferenceImage = false;
    m_referenceImageFile = juce::File();
    m_referenceImage = juce::Image();
    // Its texture name goes back to the canvas, which deletes it on this thread.
    m_referenceTexture.reset();
}

// Render thread.
void TaJuceEditorBase::renderReferenceImage()
{
    // Holding Command hides the image only while it is held. It is drawn at 25% opacity, at its
    // own pixel size, from the canvas's top-left corner.
    if (! m_bShowReferenceImage || ! m_referenceImage.isValid() || m_referenceTexture == nullptr
        || TaJuceDiagnosticsInput::get().getModifiers().isCommandDown())
        return;
    m_referenceTexture->glBindTexture(&m_oglComponent);
    m_oglComponent.glColour(juce::Colours::white.withAlpha(0.25f));
    m_referenceTexture->glQuad(m_referenceImage.getBounds());
}

// Render thread.
void TaJuceEditorBase::renderPluginSessionInfo(TaJuceProcessorBase& processor)
{
    requestShapeColour(m_oglComponent, kOverlayBackground);
    // The box is a fixed 220 by 92 px. Six 12-pixel rows start at y 10, so the last ends at 82.
    m_oglComponent.glFillRect({ 0, 0, 220, 92 });
    const juce::String texts[] = {
        "Sample Rate           : " + juce::String(processor.getSampleRate()),
        "Input Channels        : " + juce::String(processor.getTotalNumInputChannels()),
        "Output Channels       : " + juce::String(processor.getTotalNumOutputChannels()),
        "Block Size            : " + juce::String(processor.getBlockSize()),
        "Latency               : " + juce::String(processor.getLatencySamples()),
        "Transport Pos (smpls) : " + juce::String(processor.m_nBlockStartSample.get()),
    };
    // Six is the number of entries in texts.
    for (int k = 0; k < 6; ++k)
        drawDiagnosticsString({ 10, 10 + 12 * k, 200, 12 }, texts[k], juce::Colours::white);
}

// Render thread.
void TaJuceEditorBase::renderDiagnosticsLines(const juce::StringArray& lines)
{
    requestShapeColour(m_oglComponent, kOverlayBackground);
    // The box is 12 px per line plus 20 px of margin; for example, five lines make it 80 px high.
    m_oglComponent.glFillRect({ 0, 0, 320, 12 * lines.size() + 20 });
    for (int k = 0; k < lines.size(); ++k)
        drawDiagnosticsString({ 10, 10 + 12 * k, 300, 12 }, lines[k], juce::Colours::white);
}

// Render thread.
void TaJuceEditorBase::renderPerformanceInformation(PerformanceRenderTypeEnum type)
{
    auto* processor = m_pProcessor;
    if (processor == nullptr || type == ePerformanceOff)
        return;
    constexpr int numBuckets = TaJuceLoadHistogram::numBuckets;
    // The counts are copied once, so the summary and the bars use the same numbers.
    int n[numBuckets];
    for (int i = 0; i < numBuckets; ++i)
        n[i] = processor->getLoadHistogram().getCount(i);

    const bool linear = type == ePerformanceLinear;
    const auto s = TaJuceDiagnostics::summariseHistogram(n, numBuckets, linear);
    const double logTop = std::log10((double) s.top);
    const int w = getWidth(), h = getHeight();
    // The plot runs from baseY = h - 30 up to y 30, and full scale is A = h - 60 px. For example,
    // h = 400 gives baseY 370 and A 340.
    const int baseY = h - 30, A = h - 60;
    auto& c = m_oglComponent;

    for (int i = 0; i < numBuckets; ++i)
    {
        // Each bucket takes 4 px from x 30: a bar 3 px wide, then its grid line at 34 + 4i.
        const int x0 = 30 + 4 * i;
        // The mean bucket gets a blue column of full height, drawn before its bar.
        if (i == s.mean)
            for (int dx = 0; dx < 3; ++dx)
                drawLine(c, juce::Colour((juce::uint8) 64, 64, 255, (juce::uint8) 128), (float) (x0 + dx), (float) baseY,
                         (float) (x0 + dx), 30.0f);

        int height;
        // Linear: n * A / top, capped at A. For example, top 200, A 340 and n 50 give 85.
        // Logarithmic: log10(n) / log10(top) * A, so one count gives 0, and n 100 with top 1000
        // gives 227.
        if (linear)
            height = (int) juce::jmin((juce::int64) n[i] * A / s.top, (juce::int64) A);
        else
            height = n[i] > 0 ? (int) (juce::jlimit(0.0, 1.0, std::log10((double) n[i]) / logTop) * A) : 0;
        // The modal bucket is green, buckets from index 100 up are red and the rest yellow.
        const auto bar = i == s.modal ? juce::Colours::green : (i >= 100 ? juce::Colours::red : juce::Colours::yellow);
        for (int dx = 0; dx < 3; ++dx)
            drawLine(c, bar, (float) (x0 + dx), (float) baseY, (float) (x0 + dx), (float) (baseY - height));

        // Grid lines past index 100 turn reddish, and every tenth line is drawn brighter.
        const auto grid = i <= 100 ? juce::Colours::white : juce::Colour((juce::uint8) 255, 64, 64);
        drawLine(c, grid.withAlpha((juce::uint8) (i % 10 == 0 ? 192 : 128)), (float) (34 + 4 * i), (float) baseY,
                 (float) (34 + 4 * i), 30.0f);
    }

    // Rules and their labels.
    const auto ruleColour = juce::Colours::white.withAlpha((juce::uint8) 192);
    // Each rule is a horizontal line from x 30 to 830, with its value right-aligned in the
    // 25-pixel column to its left.
    auto rule = [&](juce::int64 value, int offset) {
        drawLine(c, ruleColour, 30.0f, (float) (baseY - offset), 830.0f, (float) (baseY - offset));
        drawDiagnosticsString({ 0, h - 35 - offset, 25, 10 }, juce::String(value), juce::Colours::white, true);
    };
    // The power of ten at or above top: top 150 gives 1000, and top 100 gives 100.
    const auto decade = (juce::int64) std::pow(10.0, std::ceil(logTop));
    if (linear)
    {
        // Linear rules fall every tenth of the decade. For example, top 150 gives step 100 and
        // rules at 0 and 100, the second at 100 * A / 150.
        const juce::int64 step = juce::jmax(decade / 10, (juce::int64) 1);
        for (juce::int64 k = 0; k < s.top; k += step)
            rule(k, (int) (k * A / s.top));
    }
    else
    {
        // Logarithmic rules fall at the decade, then each tenth of it down to 1. For example, top
        // 100 gives 100 at A, 10 at A / 2 and 1 at 0.
        for (juce::int64 v = decade;; v /= 10)
        {
            rule(v, (int) (std::log10((double) v) / logTop * A));
            if (v < 10)
                break;
        }
    }

    // The modal bucket's share of all counts, in percent with one decimal; "100" is shown while
    // nothing has been counted.
    const juce::String modalShare = s.total == 0 ? juce::String("100") : juce::String((double) n[s.modal] * 100.0 / (double) s.total, 1);
    drawDiagnosticsString({ 10, h - 25, w - 20, 20 },
                          "Green=modal average(" + juce::String(s.modal) + " - " + modalShare + "%), " + "Blue=mean average ("
                              + juce::String(s.mean) + "), " + "Red=over 100%",
                          juce::Colours::white);
}

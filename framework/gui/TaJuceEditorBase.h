#pragma once

#include "framework/controls/TaJuceButton.h"
#include "framework/controls/TaJuceControl.h"
#include "framework/gui/TaJuceColourParamUser.h"
#include "framework/gui/TaJuceDiagnosticsSwitches.h"
#include "framework/gui/TaJuceMenu.h"
#include "framework/gui/TaOglChildComponent.h"
#include "framework/gui/TaOglComponent.h"
#include "framework/gui/TaOglComponentTexture.h"
#include "framework/processor/TaJuceChannelUser.h"

#include <atomic>
#include <functional>

class TaJuceProcessorBase;

// A bus's channel set and, in brackets, its speaker arrangement, for the
// session information; "none" for a missing bus.
juce::String channelText(juce::AudioProcessor::Bus* bus);

// The framework's plug-in window. It owns the OpenGL canvas (and through it
// the fonts and the drawing of every control), a full-window cover that blocks
// input while the plug-in is read-only, and the list of controls bound to
// parameters. Its 30 ms timer polls the processor's flags and brings the
// controls up to date; as the listener of every bound control it turns edits
// into host gestures, undo transactions and setParam calls. The processor
// never calls the editor, apart from detaching it when it goes.
//
// A product editor's constructor ends with runConstructionHooks and its
// destructor starts with runDestructionHooks; its init starts the timer.
class TaJuceEditorBase : public juce::AudioProcessorEditor,
                         public TaJuceControl::Listener,
                         public TaJuceColourParamUser,
                         public juce::Timer,
                         public TaJuceChannelUser
{
public:
    explicit TaJuceEditorBase(TaJuceProcessorBase* processor);
    ~TaJuceEditorBase() override;

    // Message thread. Every frame walks the canvas's component tree, so each
    // add, remove, re-stack or delete of a drawn component runs inside this,
    // under the canvas's render lock (re-entrant: fine inside updateGui).
    void changeComponentTree(const std::function<void()>& change);

    // Puts a drawn component on the canvas (zOrder -1: in front) and gives it
    // this editor.
    void addAndMakeVisible(TaOglChildComponent* child, int zOrder = -1);
    void addChildComponent(TaOglChildComponent* child, int zOrder = -1);

    // Called by the processor as it goes: after it returns, no tick, GUI
    // update or frame of this editor uses the processor again.
    void detachProcessor();

    // Render thread: asks the message thread to start the GUI timer when it
    // has not been started; never touches the timer itself.
    void requestGuiUpdateTimer();

    // Message thread, asked by the canvas's pacer at the display's rate:
    // whether the window's picture moves by itself, so that frames keep the
    // display's rate: an overlay of the diagnostics (they follow the clock,
    // the mouse and the keys), a mouse button held in the window (a drag),
    // the menu, or a drawn component that animates. Until the first frame
    // has started the GUI timer, too. Changes made from the message thread
    // ask the canvas for one frame instead (requestFrame).
    virtual bool isWindowAnimating();

    // Lists a control bound to a parameter, or forgets one bound to knNoParam.
    void setControlHardWired(TaJuceControl* control);
    // The parameter's name and value for the product's readout.
    void updateReadout(int paramIndex);

    // No control is announced to the host as a parameter's control.
    int getControlParameterIndex(juce::Component&) override { return -1; }
    void parentHierarchyChanged() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

    virtual void updateReadoutInner(juce::String text, int paramIndex) { juce::ignoreUnused(text, paramIndex); }
    // The GUI tick's period while the window shows, and while a host keeps it
    // hidden: then it only looks now and then whether it shows again (the
    // window system's exposure of a window shown again wakes it at once).
    static constexpr int knGuiTickMs = 30;
    static constexpr int knHiddenGuiTickMs = 250;
    virtual void startGuiUpdateTimer() { startTimer(knGuiTickMs); m_bGuiTimerStarted = true; }
    // Shows the input-blocking cover while the plug-in is read-only.
    virtual void setPlugInReadOnly(bool readOnly);
    // Render thread, before each frame.
    virtual void preRenderCallback() {}
    // Render thread, after the canvas and its children: the overlays pass.
    virtual void postRenderCallbackOuter();
    // Render thread, at the end of the post-render pass.
    virtual void postRenderCallback() {}
    // Render thread: extra lines for the diagnostics text.
    virtual void addPostRenderStrings(juce::StringArray& lines) { juce::ignoreUnused(lines); }

    // Diagnostics overlays (TaJuceEditorBaseDiagnostics.cpp).
    enum PerformanceRenderTypeEnum
    {
        ePerformanceOff = 0,
        ePerformanceLinear = 1,
        ePerformanceLogarithmic = 2
    };
    // Message thread: the warning box about an old graphics driver, then its log line.
    static void displayOpenGLWindowsErrorMessage();
    // Render thread: the processor's CPU-load histogram over the window.
    void renderPerformanceInformation(PerformanceRenderTypeEnum type);
    // Every component at or below c whose bounds contain p (c's coordinates),
    // children before their parent; visibility is not tested.
    static void addComponentsUnder(juce::Array<juce::Component*>& out, juce::Component* c, const juce::Point<int>& p);

    void controlEditStarted(TaJuceControl* control) override;
    void controlValueChanged(TaJuceControl* control) override;
    void controlEditEnded(TaJuceControl* control) override;

    virtual bool getIsResizable() const { return false; }
    void timerCallback() override;
    virtual void updateGui();
    virtual void updateHardWiredControls();
    virtual void updateStandardControls();

    // Under m_csGuiLock: constructorStart, constructorEnd, the canvas marked
    // ready and one GUI update; then the bounds are kept in m_rectBaseBounds.
    void runConstructionHooks();
    // Stops the timer and the canvas's rendering, then destructorEnd under
    // m_csGuiLock, before the product editor's members go.
    void runDestructionHooks();

    // Product hooks.
    virtual void constructorStart() = 0;
    virtual void constructorEnd() {}
    // Under the canvas's render lock: a frame never shows half-updated controls.
    virtual void updateGuiInner() {}
    virtual void updateGuiInnerNoRenderLock() {}
    // Under the GUI lock.
    virtual void timerCallbackInner() {}
    virtual void destructorEnd() {}
    virtual bool menuAlignTwoOptionsInOneLine() { return false; }
    virtual void menuAddCustomOptions(TaJuceMenu* menu) { juce::ignoreUnused(menu); }
    virtual juce::StringArray menuGetCustomCredits() { return {}; }
    virtual void menuAddCustomSpecialThanks(TaJuceMenu* menu) { juce::ignoreUnused(menu); }
    virtual void menuAddCustomLicenseNotices(TaJuceMenu* menu) { juce::ignoreUnused(menu); }
    // A selector line for the host's timecode support; a product may call it
    // from menuAddCustomOptions.
    virtual void addTimecodeSupportOverrideOption(TaJuceMenu* menu);

    juce::String m_strOpenGLVersion, m_strOpenGLVendor, m_strOpenGLRenderer;
    juce::CriticalSection m_csGuiLock;
    TaOglComponent m_oglComponent;
    TaJuceButton m_btnScreenDisablePlugin { "m_btnScreenDisablePlugin" };
    TaJuceMenu m_menu;
    juce::Rectangle<int> m_rectBaseBounds;
    // Cleared by the processor's destructor under m_csGuiLock.
    TaJuceProcessorBase* m_pProcessor = nullptr;
    juce::Array<TaJuceControl*> m_arrHardWiredControls;
    // Reference-image overlay of the diagnostics: changed on the message
    // thread under the canvas's render lock, drawn by frames.
    bool m_bShowReferenceImage = false;
    juce::Image m_referenceImage;
    juce::File m_referenceImageFile;
    std::unique_ptr<TaOglComponentTexture> m_referenceTexture; // null while no image is shown

    // Render thread: one line of diagnostics text in the canvas's 10-pixel font.
    virtual void drawDiagnosticsString(const juce::Rectangle<int>& r, const juce::String& text, juce::Colour colour,
                                       bool alignRight = false);

private:
    // Starts the GUI timer on the message thread for the render thread.
    class GuiTimerStarter : public juce::AsyncUpdater
    {
    public:
        explicit GuiTimerStarter(TaJuceEditorBase& editor) : m_editor(editor) {}
        void handleAsyncUpdate() override;

    private:
        TaJuceEditorBase& m_editor;
    };

    // Render thread: the steps of the diagnostics pass.
    void checkOpenGLDriver();
    void renderProfilingOverlay(TaJuceProcessorBase& processor, juce::StringArray& lines);
    void handleDiagnosticsKeys(TaJuceProcessorBase* processor);
    // Message thread (the folder is read and the image decoded there).
    void stepReferenceImage(bool backwards);
    void renderReferenceImage();
    void renderPluginSessionInfo(TaJuceProcessorBase& processor);
    void renderDiagnosticsLines(const juce::StringArray& lines);
    void dumpParameters(TaJuceProcessorBase& processor);
    juce::File getReferenceImageFolder() const;

    bool m_bHasReadOpenGLStrings = false; // render thread only
    // The plug-in binary as the profiling overlay names it; set at construction.
    juce::String m_strPluginPath, m_strPluginTimeStamp;

    // Holds the render lock: the canvas's child list is walked by every frame.
    void moveToFrontOfCanvas(TaOglChildComponent& child);
    // Message thread: no timer start from now on.
    void stopGuiUpdateTimerForGood();

    // The stored diagnostics switches, kept current here for the frames.
    juce::SharedResourcePointer<TaJuceDiagnosticsSwitches> m_diagnosticsSwitches;

    // Asks the canvas for a frame on every mouse or key event in the window
    // and on every change of the keyboard focus (a typing box closing).
    class InputWatcher : public juce::MouseListener,
                         public juce::KeyListener,
                         public juce::FocusChangeListener
    {
    public:
        explicit InputWatcher(TaJuceEditorBase& editor);
        ~InputWatcher() override;

        void mouseMove(const juce::MouseEvent&) override { m_editor.m_oglComponent.requestFrame(); }
        void mouseEnter(const juce::MouseEvent&) override { m_editor.m_oglComponent.requestFrame(); }
        void mouseExit(const juce::MouseEvent&) override { m_editor.m_oglComponent.requestFrame(); }
        void mouseDown(const juce::MouseEvent&) override { m_editor.m_oglComponent.requestFrame(); }
        void mouseDrag(const juce::MouseEvent&) override { m_editor.m_oglComponent.requestFrame(); }
        void mouseUp(const juce::MouseEvent&) override { m_editor.m_oglComponent.requestFrame(); }
        void mouseDoubleClick(const juce::MouseEvent&) override { m_editor.m_oglComponent.requestFrame(); }
        void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override
        {
            m_editor.m_oglComponent.requestFrame();
        }
        bool keyPressed(const juce::KeyPress&, juce::Component*) override;
        bool keyStateChanged(bool, juce::Component*) override;
        void globalFocusChanged(juce::Component*) override { m_editor.m_oglComponent.requestFrame(); }

    private:
        TaJuceEditorBase& m_editor;
    };

    GuiTimerStarter m_guiTimerStarter { *this };
    InputWatcher m_inputWatcher { *this };
    // Set by the tick: an overlay of the diagnostics is on, or their keys are.
    std::atomic<bool> m_bDiagnosticsShown { false };
    std::atomic<bool> m_bGuiTimerStarted { false };
    std::atomic<bool> m_bTearingDown { false };
    void scaleWindowWhileF9IsHeld();

    JUCE_DECLARE_NON_COPYABLE(TaJuceEditorBase)
};

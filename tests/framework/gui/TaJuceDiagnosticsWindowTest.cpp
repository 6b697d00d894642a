// The diagnostics in a real window under Xvfb: function keys typed through
// the X test extension reach the render thread's polling, the session block
// shows in the frame read back, every window describes its driver, and the
// old-driver warning appears on the message thread while frames go on, and
// frames never read the settings file.

#include "framework/gui/TaOglChildComponent.h"
#include "product/CorvaneProcessor.h"
#include "support/CapturingLogger.h"
#include "support/DiagnosticsTestSupport.h"
#include "support/FrameGrabber.h"
#include "support/TemporaryHome.h"
#include "support/XTestInput.h"
#include "support/XlibTestSetup.h"

#include <gtest/gtest.h>

#include <memory>
#include <sys/inotify.h>
#include <unistd.h>

using namespace juce::gl;

namespace
{
constexpr int kWidth = 300, kHeight = 150;

// Fills the window white so overlays show as darker areas.
struct WhiteScene : TaOglChildComponent
{
    WhiteScene() : TaOglChildComponent("white scene") {}
    // Render thread.
    void render(int) override
    {
        glSetFlag(GL_TEXTURE_2D, false);
        glFillRect(getLocalBounds(), juce::Colours::white);
    }
};

// An editor on the desktop and the grabber reading its frames back.
struct DiagnosticsWindow
{
    std::unique_ptr<DiagnosticsTestEditor> editor;
    std::unique_ptr<FrameGrabber> frames;
};

struct DiagnosticsWindowTest : ::testing::Test
{
    XlibFirst xlib;
    juce::ScopedJuceInitialiser_GUI juce;
    TemporaryHome home;
    CorvaneProcessor processor;
    DiagnosticsWindow window;
    WhiteScene scene;

    void SetUp() override
    {
        TaJuceDiagnostics::resetProcessState();
        processor.setRateAndBufferSizeDetails(44100.0, 128);
        processor.prepareToPlay(44100.0, 128);
    }
    void TearDown() override
    {
        close(window);
        TaJuceDiagnostics::resetProcessState();
    }

    DiagnosticsWindow open(bool withScene)
    {
        DiagnosticsWindow w;
        w.editor = std::make_unique<DiagnosticsTestEditor>(&processor, kWidth, kHeight);
        w.frames = std::make_unique<FrameGrabber>(*w.editor);
        if (withScene)
        {
            scene.setBounds(0, 0, kWidth, kHeight);
            w.editor->addAndMakeVisible(&scene);
        }
        w.editor->addToDesktop(0);
        w.editor->setVisible(true);
        return w;
    }
    static void close(DiagnosticsWindow& w)
    {
        if (w.editor == nullptr)
            return;
        w.editor->m_oglComponent.stopRenderThread();
        w.editor->removeFromDesktop();
        w.frames.reset();
        w.editor.reset();
    }

    static bool waitUntil(const std::function<bool()>& done) { return FrameGrabber::waitUntil(done); }
    juce::Colour pixel(int x, int y) { return window.frames->grab().at(x, y); }
};

TEST_F(DiagnosticsWindowTest, FunctionKeysTypedIntoTheWindowSwitchTheSessionBlock)
{
    XTestInput keyboard;
    ASSERT_TRUE(keyboard.isAvailable());
    storeDebugInteger("ShowDebugFeatures", "1");
    window = open(true);
    ASSERT_TRUE(window.frames->waitFrames(3));
    EXPECT_EQ(pixel(100, 50), juce::Colours::white);

    keyboard.focusWindowAt(window.editor->getScreenBounds().getCentre());
    keyboard.keyDown("F4");
    ASSERT_TRUE(waitUntil([] { return TaJuceDiagnostics::displayPluginSessionInfo.load(); }));
    keyboard.keyUp("F4");
    ASSERT_TRUE(waitUntil([] { return ! TaJuceDiagnostics::f4Released.load(); }));

    // The block darkens its 220 x 92 corner: white under black at alpha 150.
    const auto inside = pixel(215, 88), outside = pixel(225, 88), below = pixel(100, 95);
    EXPECT_NEAR(inside.getRed(), 105, 3);
    EXPECT_EQ(outside, juce::Colours::white);
    EXPECT_EQ(below, juce::Colours::white);
    window.editor->takeTexts();
    window.frames->waitFrames(2);
    bool sampleRate = false;
    for (const auto& t : window.editor->takeTexts())
        sampleRate = sampleRate || t.text == "Sample Rate           : " + juce::String(44100.0);
    EXPECT_TRUE(sampleRate);

    // A second press takes it away again.
    keyboard.keyDown("F4");
    ASSERT_TRUE(waitUntil([] { return ! TaJuceDiagnostics::displayPluginSessionInfo.load(); }));
    keyboard.keyUp("F4");
    // JUCE's key state is the process's: the next window must not find F4 down.
    ASSERT_TRUE(waitUntil([] { return ! TaJuceDiagnostics::f4Released.load(); }));
    EXPECT_EQ(pixel(215, 88), juce::Colours::white);
}

TEST_F(DiagnosticsWindowTest, F7LaysTheUsersReferenceImageFaintlyOverTheWindow)
{
    XTestInput keyboard;
    ASSERT_TRUE(keyboard.isAvailable());
    storeDebugInteger("ShowDebugFeatures", "1");
    const auto folder = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory).getChildFile("TAVIK Audio/Corvane");
    ASSERT_TRUE(folder.createDirectory());
    juce::Image red(juce::Image::ARGB, 50, 40, true);
    red.clear(red.getBounds(), juce::Colours::red);
    {
        juce::FileOutputStream out(folder.getChildFile("reference.png"));
        ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(red, out));
    }
    window = open(true);
    ASSERT_TRUE(window.frames->waitFrames(3));
    keyboard.focusWindowAt(window.editor->getScreenBounds().getCentre());
    keyboard.keyDown("F7");
    ASSERT_TRUE(waitUntil([] { return TaJuceDiagnostics::f7Released.load(); }));
    keyboard.keyUp("F7");
    ASSERT_TRUE(waitUntil([] { return ! TaJuceDiagnostics::f7Released.load(); }));

    // Red at a quarter over white, at the image's own size from the top left.
    const auto over = pixel(45, 35);
    EXPECT_EQ(over.getRed(), 255);
    EXPECT_NEAR(over.getGreen(), 191, 3);
    EXPECT_NEAR(over.getBlue(), 191, 3);
    EXPECT_EQ(pixel(55, 35), juce::Colours::white);

    // Without the stored switch it is not drawn.
    storeDebugInteger("ShowDebugFeatures", "0");
    EXPECT_EQ(pixel(45, 35), juce::Colours::white);
}

TEST_F(DiagnosticsWindowTest, EveryWindowDescribesItsDriver)
{
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        window = open(false);
        ASSERT_TRUE(window.frames->waitFrames(2));
        EXPECT_TRUE(window.editor->m_strOpenGLVersion.isNotEmpty());
        EXPECT_TRUE(window.editor->m_strOpenGLRenderer.isNotEmpty());
        close(window);
    }
}

TEST_F(DiagnosticsWindowTest, TheOldDriverWarningOpensOnTheMessageThreadWhileFramesGoOn)
{
    FakeDiagnosticsInput input;
    // Frames ask the input: the window goes before it does.
    const juce::ScopeGuard closeBeforeInput { [this] { close(window); } };
    input.setDriver("1.1 Ancient", "GL_ARB_multitexture");
    CapturingLogger log;
    window = open(false);

    auto alertOnDesktop = [] {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i)) != nullptr)
                return true;
        return false;
    };
    ASSERT_TRUE(waitUntil([&] { return log.countLinesContaining({ "OpenGL incompatibility detected" }) == 1; }));
    EXPECT_TRUE(alertOnDesktop());
    // The box does not hold up drawing.
    EXPECT_TRUE(window.frames->waitFrames(10));

    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    EXPECT_TRUE(waitUntil([&] { return ! alertOnDesktop(); }));
    // Once per process.
    auto second = open(false);
    EXPECT_TRUE(second.frames->waitFrames(5));
    EXPECT_EQ(log.countLinesContaining({ "OpenGL incompatibility detected" }), 1);
    close(second);
}

// Sees the settings file opened, by whatever thread (the system merges
// repeated openings into one event, so it tells whether, not how often).
struct SettingsFileOpenings
{
    SettingsFileOpenings()
    {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        const auto file = TaJucePreferencesStore(TaJucePersistentStorage::getDomain()).getFile();
        m_strName = file.getFileName();
        ::inotify_add_watch(m_fd, file.getParentDirectory().getFullPathName().toRawUTF8(), IN_OPEN);
    }
    ~SettingsFileOpenings() { ::close(m_fd); }

    bool takeAny()
    {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof(buffer))) > 0;)
            for (ssize_t offset = 0; offset < n;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                if (event->len > 0 && m_strName == juce::String::fromUTF8(event->name))
                    ++count;
                offset += (ssize_t) sizeof(inotify_event) + (ssize_t) event->len;
            }
        return count > 0;
    }

    int m_fd = -1;
    juce::String m_strName;
};

TEST_F(DiagnosticsWindowTest, FramesNeverReadTheSettingsFileYetASwitchInItWorksWithinASecond)
{
    FakeDiagnosticsInput input;
    // Frames ask the input: the window goes before it does.
    const juce::ScopeGuard closeBeforeInput { [this] { close(window); } };
    input.setKey(juce::KeyPress::F4Key, true); // held throughout
    storeDebugInteger("ShowDebugFeatures", "0");
    window = open(false);
    ASSERT_TRUE(window.frames->waitFrames(3));
    SettingsFileOpenings openings;

    // The message thread busy elsewhere (nothing dispatched): frames drawn on
    // request go on at their pace and none of them opens the file.
    auto& canvas = window.editor->m_oglComponent;
    const int target = window.editor->m_nFrames + 30;
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (window.editor->m_nFrames < target && juce::Time::getMillisecondCounter() < end)
    {
        canvas.getOpenGLContext().triggerRepaint();
        juce::Thread::sleep(2);
    }
    ASSERT_GE(window.editor->m_nFrames.load(), target);
    EXPECT_FALSE(openings.takeAny());
    EXPECT_FALSE(TaJuceDiagnostics::displayPluginSessionInfo.load());

    // Frames with the message loop running: the file is read only when it
    // changed or a second has passed on the diagnostics' clock.
    ASSERT_TRUE(window.frames->waitFrames(30));
    EXPECT_FALSE(openings.takeAny());
    input.m_nTime += 1000;
    ASSERT_TRUE(waitUntil([&] { return openings.takeAny(); }));

    // Switched on in the file: the held key acts within about a second.
    const auto switched = juce::Time::getMillisecondCounter();
    storeDebugInteger("ShowDebugFeatures", "1");
    ASSERT_TRUE(waitUntil([] { return TaJuceDiagnostics::displayPluginSessionInfo.load(); }));
    EXPECT_LT(juce::Time::getMillisecondCounter() - switched, 1500u);
}
} // namespace

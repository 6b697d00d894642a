// The canvas in a real window under Xvfb with Mesa: frames are read back
// with glReadPixels on the render thread and checked at chosen points.

#include "framework/gui/TaOglChildComponent.h"
#include "framework/gui/TaOglComponentTexture.h"
#include "framework/gui/TaJuceOglFont.h"
#include "product/CorvaneProcessor.h"
#include "support/EditorWindowFixture.h"
#include "support/FrameGrabber.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace juce::gl;

namespace
{
// The window and canvas size. Every point and rectangle below is in these pixel coordinates.
constexpr int kWidth = 200, kHeight = 120;
// An opaque colour that the scene fills first. Any pixel that nothing else draws over must show
// it.
const juce::Colour kBackground((juce::uint8) 0, 0, 128);
const juce::Rectangle<int> kSceneArea(0, 0, 150, kHeight); // the rest is never drawn
const juce::Rectangle<int> kNineSlice(20, 20, 100, 50);
const juce::Rectangle<int> kTextBox(10, 80, 100, 20);
const juce::Rectangle<int> kSoftSquare(120, 80, 10, 10);
// The flash square spans x 160..179, which lies outside the 150-pixel-wide scene area. Once the
// flash stops, only the canvas's own clearing can remove it.
const juce::Rectangle<int> kFlash(160, 20, 20, 20);

// 30 x 30: red 10 x 10 corners, green edges, a yellow centre.
juce::Image nineSliceImage()
{
    juce::Image image(juce::Image::ARGB, 30, 30, true);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
        {
            // Columns and rows 10..19 form the middle band. For example, (5,15) lies only in the
            // middle row and is lime, (15,15) is yellow, and (5,5) is red.
            const bool midX = x >= 10 && x < 20, midY = y >= 10 && y < 20;
            image.setPixelAt(x, y, midX && midY ? juce::Colours::yellow : (midX || midY ? juce::Colours::lime : juce::Colours::red));
        }
    return image;
}

struct Scene : TaOglChildComponent
{
    Scene() : TaOglChildComponent("scene")
    {
        // Images are handed over in the constructor, on the test thread, before any frame runs.
        m_nineSlice.setImage(nineSliceImage());
        juce::Image soft(juce::Image::ARGB, 10, 10, true);
        // JUCE keeps ARGB images premultiplied, so white at alpha 128 is stored with colour
        // channels of about 128.
        soft.clear(soft.getBounds(), juce::Colours::white.withAlpha((juce::uint8) 128));
        m_soft.setImage(soft);
    }

    // Render thread.
    void render(int) override
    {
        // Only the scene area is filled. The strip to its right is never touched by the scene.
        glFillRect(kSceneArea, kBackground);
        // glFillRect just left the background colour as the current colour. Setting white before
        // each textured draw keeps an earlier colour from tinting it.
        glColour(juce::Colours::white);
        // The 30 × 30 image has 10-pixel corners and is stretched into the 100 × 50 box.
        gl9Quad(m_nineSlice, 10, 10, kNineSlice);
        glColour(juce::Colours::white);
        m_pOglComponent->m_pFont14->glDrawString(kTextBox, "TAVIK", TaJuceOglFont::eAlignLeft, {});
        glColour(juce::Colours::white);
        // The texture is bound before its quad, so the quad samples this texture and not the one
        // bound last.
        m_soft.glBindTexture(m_pOglComponent);
        m_soft.glQuad(kSoftSquare);
        if (m_bFlash)
        {
            // Texturing is switched off so the flash is plain white and not sampled from the soft
            // texture, which is still bound.
            glSetFlag(GL_TEXTURE_2D, false);
            glFillRect(kFlash, juce::Colours::white);
        }
    }

    TaOglComponentTexture m_nineSlice, m_soft;
    // Atomic because the test thread writes it while the render thread reads it.
    std::atomic<bool> m_bFlash { false };
};

// A component that owns a texture and draws it, as controls do.
struct TextureOwner : TaOglChildComponent
{
    TextureOwner() : TaOglChildComponent("owner")
    {
        juce::Image image(juce::Image::ARGB, 8, 8, true);
        image.clear(image.getBounds(), juce::Colours::white);
        m_texture.setImage(image);
        // At (150,100), outside the scene area, so no other drawing covers its 8 × 8 pixels.
        setBounds(150, 100, 8, 8);
    }
    // Render thread.
    void render(int) override
    {
        m_texture.glBindTexture(m_pOglComponent);
        m_texture.glQuad(getLocalBounds());
        // The texture name is recorded after binding. A non-zero value tells the test thread that
        // the texture exists, and the field is atomic because the test thread reads it.
        m_nName = m_texture.m_nTextureId;
    }
    TaOglComponentTexture m_texture;
    std::atomic<GLuint> m_nName { 0 };
};

struct CanvasWindowTest : EditorWindowFixture
{
    CanvasWindowTest() : EditorWindowFixture(kWidth, kHeight) {}

    // A reference to the editor's canvas. It is bound after the base fixture has built the editor.
    TaOglComponent& canvas = editor.m_oglComponent;
    FrameGrabber grabber { editor };
    Scene scene;

    void SetUp() override
    {
        // The scene covers the whole canvas, and SetUp adds it before the window goes on the
        // desktop.
        scene.setBounds(canvas.getLocalBounds());
        editor.addAndMakeVisible(&scene);
        // Putting the editor on the desktop gives it a real window, so the context can attach and
        // frames can run.
        editor.addToDesktop(0);
        editor.setVisible(true);
    }

    static bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000) { return FrameGrabber::waitUntil(done, timeoutMs); }
    bool waitFrames(int count) { return grabber.waitFrames(count); }
    GrabbedFrame grab() { return grabber.grab(); }
    int liveTextureNames(std::vector<GLuint> names) { return grabber.liveTextureNames(std::move(names)); }
};

::testing::AssertionResult near(juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    return coloursNear(actual, expected, tolerance);
}

// A wider tolerance than near, so small rounding from filtering or blending does not count as a
// difference.
bool differs(juce::Colour a, juce::Colour b)
{
    return ! near(a, b, 8);
}
} // namespace

TEST_F(CanvasWindowTest, RendersTheExpectedColoursAtChosenPoints)
{
    const auto frame = grab();
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);

    struct Point { int x, y; juce::Colour expected; const char* what; };
    // The points are chosen around the rectangle edges. The box spans x 20..119 and y 20..69, and
    // its corners are 10 pixels wide (x 20..29 and 110..119). The soft square shows 50% white over
    // (0,0,128): 128, 128, and 128 + 64 = 192.
    const Point points[] = {
        { 5, 5, kBackground, "background" },
        { 145, 5, kBackground, "background, right edge of the scene" },
        { 190, 60, juce::Colours::black, "never drawn: cleared" },
        { 25, 25, juce::Colours::red, "top-left corner" },
        { 115, 25, juce::Colours::red, "top-right corner" },
        { 25, 65, juce::Colours::red, "bottom-left corner" },
        { 115, 65, juce::Colours::red, "bottom-right corner" },
        { 70, 25, juce::Colours::lime, "top edge, stretched" },
        { 70, 65, juce::Colours::lime, "bottom edge" },
        { 25, 45, juce::Colours::lime, "left edge" },
        { 115, 45, juce::Colours::lime, "right edge" },
        { 70, 45, juce::Colours::yellow, "centre" },
        { 35, 35, juce::Colours::yellow, "centre, near its corner" },
        { 19, 45, kBackground, "just left of the box" },
        { 70, 71, kBackground, "just below the box" },
        // Half-transparent white over the background: a premultiplied image
        // blended as straight alpha would come out at a quarter white.
        { 125, 85, juce::Colour((juce::uint8) 128, 128, 192), "soft edge, not darkened" },
    };
    for (const auto& p : points)
        EXPECT_TRUE(near(frame.at(p.x, p.y), p.expected)) << p.what << " at " << p.x << "," << p.y;

    // The corners keep their 10 pixels whatever the box's size.
    EXPECT_TRUE(near(frame.at(29, 25), juce::Colours::red, 40));
    EXPECT_TRUE(differs(frame.at(31, 25), juce::Colours::red));
}

TEST_F(CanvasWindowTest, TextLandsInItsExpectedBox)
{
    const auto frame = grab();
    auto& font = *canvas.m_pFont14;
    const int line = font.getLineHeight();
    // Left-aligned glyphs start at the box's x. They are centred vertically with integer division,
    // (20 − line) / 2 below its top, and are as wide as the font measures the string.
    const juce::Rectangle<int> glyphs(kTextBox.getX(), kTextBox.getY() + (kTextBox.getHeight() - line) / 2,
                                      font.getStringWidth("TAVIK"), line);

    int inside = 0, outside = 0;
    // Scans the glyph box plus a 4-pixel margin, to catch ink that lands outside the expected box.
    for (int y = glyphs.getY() - 4; y < glyphs.getBottom() + 4; ++y)
        for (int x = glyphs.getX() - 4; x < glyphs.getRight() + 4; ++x)
        {
            // Pixels outside the scene and pixels inside the other drawn shapes are skipped,
            // because their colour does not come from the text.
            if (x < 0 || x >= kSceneArea.getRight() || kNineSlice.contains(x, y) || kSoftSquare.contains(x, y))
                continue;
            const bool inked = differs(frame.at(x, y), kBackground);
            (glyphs.contains(x, y) ? inside : outside) += inked ? 1 : 0;
        }
    // There must be enough ink inside the box to show the text was drawn, and none outside it.
    EXPECT_GT(inside, 40);
    EXPECT_EQ(outside, 0);
}

TEST_F(CanvasWindowTest, UndrawnAreasShowNoStaleContent)
{
    scene.m_bFlash = true;
    // Each grab returns a newer frame, so this one already contains the flash.
    EXPECT_TRUE(near(grab().at(170, 30), juce::Colours::white));
    scene.m_bFlash = false;
    // Three frames in a row must show black where the flash was. Nothing draws there any more, so
    // the canvas must clear every frame.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(near(grab().at(170, 30), juce::Colours::black)) << "frame " << i;
}

TEST_F(CanvasWindowTest, TheSameFrameComesBackAfterTheContextIsRecreated)
{
    const auto before = grab();
    // A texture name that is not zero shows the nine-slice texture was uploaded before the context
    // goes.
    const GLuint oldName = scene.m_nineSlice.m_nTextureId;
    ASSERT_NE(oldName, 0u);

    // Detaching releases the textures: the name goes back to 0, and the canvas's texture list,
    // read under its lock, is empty.
    canvas.getOpenGLContext().detach();
    EXPECT_EQ(scene.m_nineSlice.m_nTextureId, 0u); // released with the context
    {
        const juce::ScopedLock sl(canvas.m_csTextureLock);
        EXPECT_TRUE(canvas.m_textures.empty());
    }
    canvas.getOpenGLContext().attachTo(canvas);

    const auto after = grab();
    EXPECT_NE(scene.m_nineSlice.m_nTextureId, 0u); // uploaded again
    // The frame after reattaching must match the earlier one pixel for pixel, so every texture and
    // all state came back.
    EXPECT_TRUE(after == before);

    // A resize marks the textures for upload; the frame is the same again.
    editor.setSize(kWidth, kHeight + 1);
    editor.setSize(kWidth, kHeight);
    EXPECT_TRUE(grab() == before);
}

TEST_F(CanvasWindowTest, TexturesOfDestroyedComponentsAreDeleted)
{
    std::vector<GLuint> names;
    for (int i = 0; i < 5; ++i)
    {
        auto owner = std::make_unique<TextureOwner>();
        editor.addAndMakeVisible(owner.get());
        // Waits until the render thread has bound this owner's texture, so a real texture name
        // exists before the owner is destroyed.
        ASSERT_TRUE(waitUntil([&] { return owner->m_nName != 0u; }));
        names.push_back(owner->m_nName);
        // The owner is destroyed through changeComponentTree, the same way the other tests change
        // the tree while frames run.
        editor.changeComponentTree([&] { owner.reset(); });
    }
    // Two more frames give the render thread a chance to delete the textures that were left
    // behind.
    waitFrames(2);
    // None of the five names may still be a live texture.
    EXPECT_EQ(liveTextureNames(names), 0);
    // The scene's own textures stay alive.
    EXPECT_EQ(liveTextureNames({ scene.m_nineSlice.m_nTextureId }), 1);
}

TEST_F(CanvasWindowTest, FramesWaitForTheRenderLockAndStartTheGuiTimer)
{
    ASSERT_TRUE(waitFrames(3));
    EXPECT_TRUE(editor.isTimerRunning());

    {
        // While the test holds the render lock for 150 ms, the frame counter must not move. This
        // shows each frame takes that lock.
        const juce::ScopedLock sl(canvas.m_csRenderLock);
        const int frames = editor.m_nFrames;
        juce::Thread::sleep(150);
        EXPECT_EQ(editor.m_nFrames, frames);
    }
    // Frames must start again once the lock is released.
    EXPECT_TRUE(waitFrames(3));
}

TEST_F(CanvasWindowTest, NothingIsDrawnBeforeTheEditorIsReady)
{
    ASSERT_TRUE(waitFrames(1));
    canvas.m_bReady = false;
    // The condition is never true, so this is only a 100 ms wait. It lets a frame already under
    // way finish before counting starts.
    waitUntil([] { return false; }, 100); // a frame in flight finishes
    const int frames = editor.m_nFrames;
    waitUntil([] { return false; }, 150);
    // No frame may be counted during 150 ms while the canvas is not ready.
    EXPECT_EQ(editor.m_nFrames, frames);
    canvas.m_bReady = true;
    EXPECT_TRUE(waitFrames(2));
}

// Children come and go on the message thread while frames walk the tree: a
// change outside the render lock crashed the render thread. Many rounds, with
// frames drawn between them, of every kind of change.
TEST_F(CanvasWindowTest, ChildrenChangeWhileFramesRun)
{
    std::vector<std::unique_ptr<TextureOwner>> owners;
    // A fixed seed makes every run repeat the same sequence of changes.
    juce::Random random(42);
    const int framesBefore = editor.m_nFrames;
    for (int round = 0; round < 2000; ++round)
    {
        // Five kinds of change. Case 0 adds an owner with a child. Case 1 deletes a random owner
        // with its child. Case 2 reorders. Case 3 removes the last owner from the canvas. The
        // default case adds an owner back at index 0.
        switch (random.nextInt(5))
        {
            case 0:
            {
                auto owner = std::make_unique<TextureOwner>();
                auto* child = new TextureOwner(); // a child of a child, deleted with its parent
                owner->addAndMakeVisible(child);
                editor.addAndMakeVisible(owner.get());
                owners.push_back(std::move(owner));
                break;
            }
            case 1:
                if (! owners.empty())
                    editor.changeComponentTree([&] {
                        // The reference points into the vector. erase then destroys that owner,
                        // once its children have been deleted.
                        auto& owner = owners[(size_t) random.nextInt((int) owners.size())];
                        owner->deleteAllChildren();
                        owners.erase(std::find(owners.begin(), owners.end(), owner));
                    });
                break;
            case 2:
                if (! owners.empty())
                    editor.changeComponentTree([&] { owners.front()->toFront(false); });
                break;
            case 3:
                if (! owners.empty())
                    editor.changeComponentTree([&] { canvas.removeChildComponent(owners.back().get()); });
                break;
            default:
                if (! owners.empty())
                    editor.addChildComponent(owners[(size_t) random.nextInt((int) owners.size())].get(), 0);
                break;
        }
        // Every 20th round pumps the message loop briefly. The other rounds only yield, so the
        // render thread keeps getting time.
        if (round % 20 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        else
            juce::Thread::yield();
    }
    // Everything left is torn down through changeComponentTree, so frames never see half-deleted
    // owners.
    editor.changeComponentTree([&] {
        for (auto& owner : owners)
            owner->deleteAllChildren();
        owners.clear();
    });
    EXPECT_TRUE(waitFrames(3));
    // Frames were still being drawn after 2000 rounds, so the render thread survived.
    EXPECT_GT(editor.m_nFrames, framesBefore);
}

// Images handed to a texture on the message thread while frames upload it.
TEST_F(CanvasWindowTest, ImagesHandedOverWhileFramesDrawThem)
{
    TextureOwner owner;
    editor.addAndMakeVisible(&owner);
    // The colours alternate between red and white. The last image, for i = 199, is red.
    for (int i = 0; i < 200; ++i)
    {
        juce::Image image(juce::Image::ARGB, 8, 8, true);
        image.clear(image.getBounds(), (i % 2) != 0 ? juce::Colours::red : juce::Colours::white);
        owner.m_texture.setImage(image);
        if (i % 10 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
    }
    // (153,103) lies inside the owner's 8 × 8 square at (150,100), so it must show the last image
    // handed over.
    EXPECT_TRUE(near(grab().at(153, 103), juce::Colours::red));
    // The owner is a local and is destroyed at the end of scope. It is removed first, so frames no
    // longer reach it.
    editor.changeComponentTree([&] { canvas.removeChildComponent(&owner); });
}

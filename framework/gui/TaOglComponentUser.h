#pragma once

#include <JuceHeader.h>

#include "framework/processor/TaJuceChannelUser.h"

#include <atomic>

class TaJuceEditorBase;
class TaJuceProcessorBase;
class TaOglComponent;
class TaOglComponentTexture;
class TaOglFunctions;

// Base of everything that draws on the editor's OpenGL canvas: knows its editor
// and that editor's canvas, and offers the drawing primitives. Drawing never
// changes OpenGL state directly; it requests state through the canvas's cache,
// and each primitive applies the cache first, so redundant calls never reach
// OpenGL. All drawing runs on the render thread while the canvas holds its
// render lock.
class TaOglComponentUser : public TaJuceChannelUser
{
public:
    TaOglComponentUser() = default;
    virtual ~TaOglComponentUser() = default;

    // Attaches to an editor and its canvas (null detaches). Waits, 1 ms at a
    // time, while the canvas is drawing this object, so the pointers never
    // change under its render call.
    virtual void setEditor(TaJuceEditorBase* editor);

    TaJuceProcessorBase* getProcessor() const;

    void glColour(const juce::Colour& colour);
    // GL_TEXTURE_2D, GL_SCISSOR_TEST or GL_BLEND; other capabilities are ignored.
    void glSetFlag(int capability, bool on);
    void oglStateApply();

    void glVertex(float x, float y);
    void glFillRect(const juce::Rectangle<int>& r);
    void glFillRect(const juce::Rectangle<int>& r, const juce::Colour& colour);
    // A one-pixel outline just inside r.
    void glRectOutline(const juce::Rectangle<int>& r);
    // Nine-slice box: corners unscaled, edges stretched one way, centre both.
    void gl9Quad(TaOglComponentTexture& texture, int cornerW, int cornerH, const juce::Rectangle<int>& r);
    // Filled ellipse or sector; angle 0 is the top, growing clockwise.
    void glFillEllipse(const juce::Rectangle<int>& r, const juce::Colour& centre, const juce::Colour& edge,
                       float startAngle, float endAngle);

    // The OpenGL calls of the attached canvas (a recorder in tests), else OpenGL's.
    TaOglFunctions& gl() const;

    TaOglComponent* m_pOglComponent = nullptr;
    TaJuceEditorBase* m_pEditor = nullptr;
    std::atomic<bool> m_bInRender { false }; // set by the canvas around this object's own drawing
    bool m_bDropAlpha = false;               // textures: upload a 32-bit image without its alpha
    std::atomic<bool> m_bNeedsUpload { true }; // textures: upload (again) at the next bind

private:
    JUCE_DECLARE_NON_COPYABLE(TaOglComponentUser)
};

// a to b by t, clamped to 0..1; each channel truncated to an integer.
juce::Colour interpolatedWith_TA(const juce::Colour& a, const juce::Colour& b, float t);

#pragma once

#include "framework/gui/TaOglComponentUser.h"

#include <atomic>

// A JUCE component that the canvas draws every frame: renderOuter positions it
// and draws it, its TaOglChildComponent children (in its coordinates) and what
// it draws above them. Every control derives from it. The bases are virtual so
// that a class deriving from another TaOglComponentUser shares one editor.
class TaOglChildComponent : public virtual TaOglComponentUser,
                            public virtual juce::Component
{
public:
    explicit TaOglChildComponent(const juce::String& name);
    ~TaOglChildComponent() override;

    // Render thread: translates to the component's position and draws it and
    // its visible children; an invisible component draws nothing.
    virtual void renderOuter(int elapsedMs);
    // The context is going (called where it is detached, with the context
    // current and no frame running): this and every drawn child let go of
    // their OpenGL resources. Must not wait for the render thread.
    virtual void contextClosingOuter();
    // Render thread: the component's own drawing in local pixels.
    virtual void render(int elapsedMs) {}
    // Render thread: drawing above the children, local pixels.
    virtual void postChildRender() {}
    // As contextClosingOuter: release the component's OpenGL resources.
    virtual void contextClosing() {}
    virtual juce::String getTypeName() const { return "TYPE NAME NOT SET"; }

    // Message thread: whether this component's picture may change without
    // anything being set on it (a fade, a glow, a meter it reads, a
    // pop-up): the canvas keeps drawing frames while any visible component
    // says so. A component that does not know says yes; those whose picture
    // follows only what is set on them say no.
    virtual bool isPictureAnimating() const { return true; }
    // Message thread: whether a visible drawn component at or below parent
    // (parent itself excluded) animates.
    static bool isAnyChildPictureAnimating(const juce::Component& parent);
    // Message thread: ends this component's colour fades at their targets,
    // for a window that comes back on screen: what changed while nobody
    // looked shows as it is now, as it did when hidden windows drew on.
    virtual void finishFades() {}
    // finishFades of every drawn component below parent.
    static void finishFadesBelow(juce::Component& parent);

    // Keeps the copy of the visibility that frames read: JUCE keeps it in a
    // byte it shares with mouse flags that the message thread writes.
    void visibilityChanged() override { m_bVisibleForRender = isVisible(); }
    // Any thread: the visibility as last set on the message thread.
    bool isVisibleForRender() const { return m_bVisibleForRender.load(); }

    // Live instances in the process.
    static std::atomic<int> numInstances;

private:
    std::atomic<bool> m_bVisibleForRender { false };
};

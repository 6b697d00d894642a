/*
 * Draws a canvas-drawn component tree each frame and walks it on the message thread. renderOuter
 * starts each component from the canvas's default OpenGL state, then draws the component, its
 * visible drawn children recursively and its post-child pass. Both static helpers recurse through
 * plain JUCE children too, so drawn components nested under ordinary ones are reached.
 */
#include "framework/gui/TaOglChildComponent.h"

#include "framework/gui/TaOglComponent.h"
#include "framework/gui/TaOglFunctions.h"

std::atomic<int> TaOglChildComponent::numInstances { 0 };

TaOglChildComponent::TaOglChildComponent(const juce::String& name)
{
    setName(name);
    ++numInstances;
}

TaOglChildComponent::~TaOglChildComponent()
{
    --numInstances;
}

bool TaOglChildComponent::isAnyChildPictureAnimating(const juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        // Frames draw neither an invisible component nor its children.
        if (! child->isVisible())
            continue;
        // A drawn child that does not animate is still searched below, since its descendants may.
        if (auto* drawn = dynamic_cast<TaOglChildComponent*>(child); drawn != nullptr && drawn->isPictureAnimating())
            return true;
        if (isAnyChildPictureAnimating(*child))
            return true;
    }
    return false;
}

void TaOglChildComponent::finishFadesBelow(juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* drawn = dynamic_cast<TaOglChildComponent*>(child))
            drawn->finishFades();
        finishFadesBelow(*child);
    }
}

// Render thread.
void TaOglChildComponent::renderOuter(int elapsedMs)
{
    auto* canvas = m_pOglComponent;
    // Without a canvas nothing is drawn and no OpenGL state is touched.
    if (canvas == nullptr)
        return;

    // Applying the zeroed state and then requesting defaults means each component starts from the
    // same state, whatever its previous sibling left.
    canvas->m_oglStateRequested = TaOglComponent::OglState();
    canvas->oglStateApply();
    canvas->oglStateRequestDefaults();

    auto& f = gl();
    f.pushMatrix();
    // Pushes nest, so a child's translation adds to its parent's and it draws in the parent's
    // coordinates.
    f.translatef((float) getX(), (float) getY(), 0.0f);
    if (isVisibleForRender())
    {
        m_bInRender = true;
        render(elapsedMs);
        m_bInRender = false;
        for (auto* child : getChildren())
            if (auto* drawn = dynamic_cast<TaOglChildComponent*>(child))
                if (drawn->isVisibleForRender())
                    drawn->renderOuter(elapsedMs);
        m_bInRender = true;
        postChildRender();
        m_bInRender = false;
    }
    f.popMatrix();
}

// Render thread.
void TaOglChildComponent::contextClosingOuter()
{
    if (m_pOglComponent == nullptr)
        return;
    contextClosing();
    for (auto* child : getChildren())
        if (auto* drawn = dynamic_cast<TaOglChildComponent*>(child))
            drawn->contextClosing();
}

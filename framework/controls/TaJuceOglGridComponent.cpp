/*
 * Wraps every structural grid change in the editor's changeComponentTree plus m_csGridLock, which
 * the render pass also takes, so a frame never walks a half-changed grid. On the render thread it
 * draws what the canvas's child pass does not: the grid background tree, each cell background and
 * an optional debug overlay. isPictureAnimating only tries the lock and never blocks, so a busy
 * frame counts as animating.
 */
#include "framework/controls/TaJuceOglGridComponent.h"

#include "framework/gui/TaJuceEditorBase.h"
#include "framework/gui/TaOglComponent.h"
#include "framework/gui/TaOglFunctions.h"

using namespace juce::gl;

TaJuceOglGridComponent::TaJuceOglGridComponent(const juce::String& name)
    : TaOglChildComponent(name), TaJuceGridComponent(name)
{
}

void TaJuceOglGridComponent::changeLocked(const std::function<void()>& change)
{
    // Lock order: the canvas's render lock, then the grid lock.
    const auto underGridLock = [this, &change] {
        const juce::ScopedLock sl(m_csGridLock);
        change();
    };
    // Without an editor no render lock is taken; only the grid lock guards the change.
    if (m_pEditor != nullptr)
        m_pEditor->changeComponentTree(underGridLock);
    else
        underGridLock();
}

void TaJuceOglGridComponent::handOverEditor(juce::Component* c)
{
    // A null or plain JUCE component fails the cast and is left untouched.
    if (auto* drawn = dynamic_cast<TaOglChildComponent*>(c))
        drawn->setEditor(m_pEditor);
}

bool TaJuceOglGridComponent::setCellComponent(int column, int row, juce::Component* c)
{
    bool done = false;
    changeLocked([&] {
        done = TaJuceGridComponent::setCellComponent(column, row, c);
        // The editor is handed over inside the same locked change, so it is in place before the
        // locks are released.
        handOverEditor(c);
    });
    return done;
}

void TaJuceOglGridComponent::setCellBackground(int column, int row, juce::Component* b, bool owns, bool visible)
{
    changeLocked([&] {
        TaJuceGridComponent::setCellBackground(column, row, b, owns, visible);
        handOverEditor(b);
    });
}

void TaJuceOglGridComponent::setGridBackground(juce::Component* b, bool owns, bool visible)
{
    changeLocked([&] {
        TaJuceGridComponent::setGridBackground(b, owns, visible);
        handOverEditor(b);
    });
}

bool TaJuceOglGridComponent::insertRow(int index)
{
    bool done = false;
    // changeLocked returns nothing, so the base call's result comes out through the captured
    // reference.
    changeLocked([&] { done = TaJuceGridComponent::insertRow(index); });
    return done;
}

bool TaJuceOglGridComponent::insertColumn(int index)
{
    bool done = false;
    changeLocked([&] { done = TaJuceGridComponent::insertColumn(index); });
    return done;
}

bool TaJuceOglGridComponent::removeRow(int index)
{
    bool done = false;
    changeLocked([&] { done = TaJuceGridComponent::removeRow(index); });
    return done;
}

bool TaJuceOglGridComponent::removeColumn(int index)
{
    bool done = false;
    changeLocked([&] { done = TaJuceGridComponent::removeColumn(index); });
    return done;
}

void TaJuceOglGridComponent::setMerged(int column, int row, int numColumns, int numRows)
{
    changeLocked([&] { TaJuceGridComponent::setMerged(column, row, numColumns, numRows); });
}

void TaJuceOglGridComponent::resetMergedCells(int column, int row, int numColumns, int numRows)
{
    changeLocked([&] { TaJuceGridComponent::resetMergedCells(column, row, numColumns, numRows); });
}

void TaJuceOglGridComponent::resetMergedCells()
{
    changeLocked([&] { TaJuceGridComponent::resetMergedCells(); });
}

// Render thread.
void TaJuceOglGridComponent::render(int elapsedMs)
{
    // Held for the whole pass, so message-thread changes through changeLocked wait until this
    // frame's grid drawing is done.
    const juce::ScopedLock sl(m_csGridLock);
    updateAnimations();

    if (m_pGridBackground != nullptr)
        renderBackgroundTree(*m_pGridBackground, elapsedMs);

    auto* canvas = m_pOglComponent;
    auto& f = gl();
    for (auto& cells : m_arrCells)
        for (auto& cell : cells)
        {
            // Cell backgrounds that are plain JUCE components are skipped. Drawn ones render only
            // themselves here, not their children, unlike the grid background.
            auto* background = dynamic_cast<TaOglChildComponent*>(cell.pBackground);
            // Like the canvas, a component without a canvas of its own draws nothing.
            if (background == nullptr || ! background->isVisibleForRender() || background->m_pOglComponent == nullptr)
                continue;
            // Each background draws in its own coordinates: the matrix moves to its position and
            // is restored afterwards.
            f.pushMatrix();
            f.translatef((float) background->getX(), (float) background->getY(), 0.0f);
            background->m_bInRender = true;
            background->render(elapsedMs);
            background->m_bInRender = false;
            f.popMatrix();
            // The canvas's GL state is reset after every background, so one background's state
            // does not carry into the next.
            if (canvas != nullptr)
                canvas->oglStateReset();
        }

    // Either the global switch or this grid's own flag turns the overlay on.
    if (c_bGlobalDrawDebug || m_bDrawDebug)
        renderDebugOverlay();
}

// Render thread.
void TaJuceOglGridComponent::renderBackgroundTree(juce::Component& c, int elapsedMs)
{
    // JUCE's visibility flag shares its byte with the mouse flags the message
    // thread writes: drawn components are asked through their own copy.
    auto* drawn = dynamic_cast<TaOglChildComponent*>(&c);
    if (drawn != nullptr ? ! drawn->isVisibleForRender() : ! c.isVisible())
        return;
    auto& f = gl();
    f.pushMatrix();
    f.translatef((float) c.getX(), (float) c.getY(), 0.0f);
    // A drawn component without a canvas draws nothing itself, but its children are still walked
    // inside its translation.
    if (drawn != nullptr && drawn->m_pOglComponent != nullptr)
    {
        drawn->m_bInRender = true;
        drawn->render(elapsedMs);
        drawn->m_bInRender = false;
    }
    // The matrix is pushed before recursing, so each child is translated relative to its parent.
    for (auto* child : c.getChildren())
        renderBackgroundTree(*child, elapsedMs);
    f.popMatrix();
    if (m_pOglComponent != nullptr)
        m_pOglComponent->oglStateReset();
}

// Render thread.
void TaJuceOglGridComponent::renderDebugOverlay()
{
    const int rows = getRowCount(), columns = getColumnCount();
    // Textures off and blending on, so the translucent fills tint what is below them.
    glSetFlag(GL_TEXTURE_2D, false);
    glSetFlag(GL_BLEND, true);

    // Marks every cell that lies inside a merged cell's span, clipped to the grid edges. The
    // merged anchor is marked too but is still drawn, because it is not single.
    m_arrbCovered.assign((size_t) (rows * columns), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            const auto& cell = m_arrCells[(size_t) r][(size_t) c];
            if (cell.nNumColumns <= 1 && cell.nNumRows <= 1)
                continue;
            for (int rr = r; rr < std::min(r + cell.nNumRows, rows); ++rr)
                for (int cc = c; cc < std::min(c + cell.nNumColumns, columns); ++cc)
                    m_arrbCovered[(size_t) (rr * columns + cc)] = 1;
        }

    // Size of a span: the first item's computed size, plus gap and computed size for each later
    // item with nSize > 0. Example: sizes 40, 0, 30, gap 5, span 3 gives 40 + 5 + 30 = 75.
    const auto spanned = [](const std::vector<RowColumnInfo>& items, int first, int span, int gap) {
        int size = items[(size_t) first].nComputedSize;
        for (int k = 1; k < span && first + k < (int) items.size(); ++k)
            if (items[(size_t) (first + k)].nSize > 0)
                size += gap + items[(size_t) (first + k)].nComputedSize;
        return size;
    };

    // Bright during the second half of every second.
    const bool blinkBright = m_fnpNow().toMilliseconds() % 1000 >= 500;
    bool stuckOut = false;
    int y = m_nStartY;
    for (int r = 0; r < rows; ++r)
    {
        int x = m_nStartX;
        for (int c = 0; c < columns; ++c)
        {
            const auto& cell = m_arrCells[(size_t) r][(size_t) c];
            const bool single = cell.nNumColumns == 1 && cell.nNumRows == 1;
            // Single cells covered by a span are skipped. Uncovered singles and merged anchors get
            // a rectangle.
            if (! (single && m_arrbCovered[(size_t) (r * columns + c)]))
            {
                int w = spanned(m_arrColumns, c, cell.nNumColumns, m_nColumnGap);
                int h = spanned(m_arrRows, r, cell.nNumRows, m_nRowGap);
                int left = x, top = y;
                // Negative sizes are flipped so the rectangle has positive extent from its true
                // top-left.
                if (w < 0) { left += w; w = -w; }
                if (h < 0) { top += h; h = -h; }
                const juce::Rectangle<int> rect(left, top, w, h);

                juce::uint8 alpha = 64;
                // Rectangles not fully inside the grid blink and make a red outline appear around
                // the grid afterwards.
                if (! getLocalBounds().contains(rect))
                {
                    alpha = blinkBright ? 128 : 64;
                    stuckOut = true;
                }
                // Fixed rows or columns lighten the fill. Neighbouring cells alternate between a
                // cyan and a magenta base.
                const juce::uint8 tint = m_arrRows[(size_t) r].bFixed || m_arrColumns[(size_t) c].bFixed ? 200 : 0;
                const auto colour = (r + c) % 2 == 0 ? juce::Colour(tint, (juce::uint8) 255, (juce::uint8) 255, alpha)
                                                     : juce::Colour((juce::uint8) 255, tint, (juce::uint8) 255, alpha);
                // Shrinking by one pixel leaves a visible seam between neighbouring cells.
                glFillRect(rect.reduced(1), colour);
            }
            // The cursor advances past covered cells too. A gap is added only before a column with
            // nSize > 0, the same rule spanned uses, so merged rectangles line up with the cells.
            x += m_arrColumns[(size_t) c].nComputedSize;
            if (c + 1 < columns && m_arrColumns[(size_t) (c + 1)].nSize > 0)
                x += m_nColumnGap;
        }
        y += m_arrRows[(size_t) r].nComputedSize;
        if (r + 1 < rows && m_arrRows[(size_t) (r + 1)].nSize > 0)
            y += m_nRowGap;
    }

    if (stuckOut)
    {
        glColour(juce::Colours::red);
        glRectOutline(getLocalBounds());
    }
}

namespace
{
// The backgrounds are drawn by the grid's own pass, not as its children.
bool isBackgroundTreeAnimating(const juce::Component& c)
{
    // An invisible component hides its whole subtree from the check.
    if (! c.isVisible())
        return false;
    if (auto* drawn = dynamic_cast<const TaOglChildComponent*>(&c); drawn != nullptr && drawn->isPictureAnimating())
        return true;
    for (auto* child : c.getChildren())
        if (isBackgroundTreeAnimating(*child))
            return true;
    return false;
}
} // namespace

bool TaJuceOglGridComponent::isPictureAnimating() const
{
    // A frame holds the lock for its step of the moves: then say yes.
    const juce::ScopedTryLock sl(m_csGridLock);
    // isAnimating covers a cell's running move.
    if (! sl.isLocked() || isAnimating())
        return true;
    if (m_pGridBackground != nullptr && isBackgroundTreeAnimating(*m_pGridBackground))
        return true;
    // Cell backgrounds are checked by themselves, not their children, matching what render draws
    // for them.
    for (const auto& cells : m_arrCells)
        for (const auto& cell : cells)
            if (auto* background = dynamic_cast<const TaOglChildComponent*>(cell.pBackground);
                background != nullptr && background->isVisible() && background->isPictureAnimating())
                return true;
    return false;
}

/*
 * Shows the pop-up listing uncorrelated tracks and shares its text across threads. On the message
 * thread, showOverlayWindow centres the panel, asks the processor for the coordinator's track
 * names, builds the text and swaps it into the shown fields under a spin lock. On the render
 * thread, postChildRender copies those fields under the same lock and draws them, while render
 * dims the window. init must run after setEditor to style the panel and Close and attach them as
 * children. Close, or a click on the dimmed area, hides the window and clears the flag across the
 * group.
 */
#include "product/OverlayWindow.h"

#include "framework/gui/TaJuceEditorBase.h"
#include "framework/gui/TaOglComponent.h"
#include "product/CorvanePalette.h"
#include "product/CorvaneProcessor.h"

namespace
{
CorvaneProcessor* corvaneProcessor(TaOglComponentUser& user)
{
    // Null when the user has no processor or it is not a CorvaneProcessor; each caller then skips
    // its processor step.
    return dynamic_cast<CorvaneProcessor*>(user.getProcessor());
}
} // namespace

OverlayWindow::OverlayWindow() : TaOglChildComponent("Overlay Pop-up")
{
}

OverlayWindow::~OverlayWindow() = default;

juce::String OverlayWindow::makeText(const juce::Array<juce::String>& names)
{
    juce::String text("\nNo correlation found between the reference channel and the following track(s). "
                      "These channels have been reset to 0 delay:\n");
    for (int i = 0; i < names.size(); ++i)
    {
        // With eight names, six are listed and "And 2 others" ends the text; with exactly six, all
        // are listed and no count is added.
        if (i == maxListedTracks)
        {
            text << "And " << juce::String(names.size() - maxListedTracks) << " others";
            break;
        }
        text << names[i] << "\n";
    }
    return text;
}

juce::String OverlayWindow::getShownText() const
{
    const juce::SpinLock::ScopedLockType sl(m_lockShown);
    return m_strShownText;
}

void OverlayWindow::setEditor(TaJuceEditorBase* editor)
{
    TaOglComponentUser::setEditor(editor);
    m_btnPanel.setEditor(editor);
    m_btnClose.setEditor(editor);
    m_btnClose.addListener(this);
}

void OverlayWindow::placePanel()
{
    // Centres the panel: in a 500 by 400 window, the 300 by 200 panel starts at (100, 100).
    m_rectPanel = { (getWidth() - m_nPanelWidth) / 2, (getHeight() - m_nPanelHeight) / 2, m_nPanelWidth, m_nPanelHeight };
    m_btnPanel.setBounds(m_rectPanel);
    // Close sits in the panel's bottom-right corner, inside the margin: 300 − 5 − 43 = 252 across
    // and 200 − 5 − 24 = 171 down from the panel's top-left.
    m_btnClose.setTopLeftPosition(m_rectPanel.getX() + m_nPanelWidth - m_nMargin - m_nButtonWidth,
                                  m_rectPanel.getY() + m_nPanelHeight - m_nMargin - m_nButtonHeight);
    const juce::SpinLock::ScopedLockType sl(m_lockShown);
    // Copied under the spin lock because postChildRender reads it on the render thread.
    m_rectShownPanel = m_rectPanel;
}

void OverlayWindow::init()
{
    m_btnPanel.setButtonColour(m_colPanel, m_colPanel, m_colPanel, m_colPanel);

    m_btnClose.setTextColour(m_colText, TaJuceControlWithHelpers::eImageAll);
    if (m_btnClose.m_pOglComponent != nullptr)
    {
        // The font pointer is swapped under the button's text lock before fontChanged picks it up.
        const juce::ScopedLock sl(m_btnClose.m_csText);
        m_btnClose.m_pFont = m_btnClose.m_pOglComponent->m_pFont12.get();
    }
    m_btnClose.fontChanged();
    m_btnClose.setButtonColour(onCol, onCol, onHoverCol, onHoverCol);
    m_btnClose.setText("Close", TaJuceControlWithHelpers::eImageAll);
    m_btnClose.m_bNoHoverEffects = false;
    m_btnClose.setSize(m_nButtonWidth, m_nButtonHeight);
    placePanel();

    const auto addChildren = [this] {
        for (auto* child : { (TaOglChildComponent*) &m_btnPanel, (TaOglChildComponent*) &m_btnClose })
        {
            child->toFront(false);
            addAndMakeVisible(child, -1);
        }
    };
    // With an editor, the children are added through its changeComponentTree; without one, they
    // are added directly.
    if (m_pEditor != nullptr)
        m_pEditor->changeComponentTree(addChildren);
    else
        addChildren();
}

void OverlayWindow::showOverlayWindow(bool show)
{
    if (! show)
    {
        setVisible(false);
        return;
    }
    placePanel();
    juce::Array<juce::String> names;
    if (auto* processor = corvaneProcessor(*this))
        names = processor->getUncorrelatedTrackNames();
    auto text = makeText(names);
    {
        const juce::SpinLock::ScopedLockType sl(m_lockShown);
        std::swap(m_strShownText, text);
    }
    // The old text is released here, outside the lock.
    setVisible(true);
}

void OverlayWindow::close()
{
    setVisible(false);
    if (auto* processor = corvaneProcessor(*this))
        processor->setFoundUncorrelatedOnAll(false);
}

void OverlayWindow::controlValueChanged(TaJuceControl* control)
{
    if (control == &m_btnClose)
        close();
}

void OverlayWindow::mouseDown(const juce::MouseEvent&)
{
    close();
}

// Render thread.
void OverlayWindow::render(int)
{
    glSetFlag(juce::gl::GL_TEXTURE_2D, false);
    glFillRect(getLocalBounds(), juce::Colours::black.withAlpha(0.5f));
}

// Render thread.
void OverlayWindow::postChildRender()
{
    juce::String text;
    juce::Rectangle<int> panel;
    {
        const juce::SpinLock::ScopedLockType sl(m_lockShown);
        text = m_strShownText; // shares the text, no copy of its characters
        panel = m_rectShownPanel;
    }
    glDrawMultiLineString(panel, text, m_colText, TaJuceOglFont::eAlignCentre, TaJuceOglFont::eVAlignTop);
}

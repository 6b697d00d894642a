/*
 * Turns mouse drags, wheel moves and typed text into values for one control, and shows the value
 * as one frame of a vertical film strip, or as parameter text in text mode. Each user change runs
 * editStarted, setValue with notify and editEnded. editStarted, editEnded and valueChanged all end
 * in updateDisplay, which picks slot 1 while editing and cuts the value's frame into the main
 * texture. A double click opens the modal text editor: applyModalTextEditorSettings places it over
 * the control, and releaseModalTextEditor converts the typed text and closes the edit. render and
 * paint draw the result on the render thread and in software.
 */
#include "framework/controls/TaJuceDragControl.h"

#include "framework/gui/TaJuceEditorBase.h"
#include "framework/processor/TaJuceProcessorBase.h"

using namespace juce::gl;

TaJuceDragControl::TaJuceDragControl(const juce::String& name)
    : TaJuceControlWithHelpers(name)
{
    setName(name);
}

TaJuceDragControl::~TaJuceDragControl() = default;

int TaJuceDragControl::getCurrentImageNum()
{
    return m_bEditing && m_images[eImageOn].isValid() ? 1 : 0;
}

float TaJuceDragControl::getRange()
{
    if (m_bContinuous)
        return 1.0f;
    // Stepped values are n / 1000 for n from 0 to m_nNumSteps - 1, so five steps span 0 to 0.004.
    // From 1002 steps on, the range stays 1.0.
    if (m_nNumSteps < 1002)
        return (float) (m_nNumSteps - 1) / 1000.0f;
    return 1.0f;
}

void TaJuceDragControl::setValue(float v, bool notify)
{
    const float r = getRange();
    // Limits apply only to notified changes, so a value set without notification may sit outside
    // them.
    if (m_bLimit && notify)
    {
        v = juce::jmin(v, m_fLimitHigh);
        if (v < m_fLimitLow)
            v = m_fLimitLow;
    }
    // With five steps (range 0.004), 0.005 becomes 0 when wrapping and 0.004 otherwise, and with
    // wrapping -0.001 becomes 0.004. A negative value without wrapping goes on unchanged to
    // TaJuceControl::setValue.
    if (v > r)
        v = m_bWrap ? 0.0f : r;
    if (v < 0.0f && m_bWrap)
        v = r;
    TaJuceControl::setValue(v, notify);
}

void TaJuceDragControl::editStarted()
{
    TaJuceControlWithHelpers::editStarted();
    updateDisplay();
}

void TaJuceDragControl::editEnded()
{
    TaJuceControlWithHelpers::editEnded();
    updateDisplay();
}

void TaJuceDragControl::valueChanged()
{
    TaJuceControlWithHelpers::valueChanged();
    updateDisplay();
}

void TaJuceDragControl::updateDisplay()
{
    setCurrentImage((EImage) getCurrentImageNum());
}

void TaJuceDragControl::setCurrentImage(EImage state)
{
    if ((int) state > 3 || (int) state < 0)
        return;
    // The empty slot is filled with slot 0 and keeps it, so later calls find that slot valid.
    if (! m_images[state].isValid())
        m_images[state] = m_images[0];
    const auto& image = m_images[state];
    if (! image.isValid())
        return;
    const float value = getValue();
    // When continuous, value 0.5 with 64 steps gives index 32. Stepped values are thousandths, so
    // the index is the rounded step number: 0.004 gives 4, capped at 1000.
    const int index = m_bContinuous ? (int) (value * (float) m_nNumSteps)
                                    : juce::jmin((int) (value * 1000.0f + 0.5f), 1000);
    // With no step count the whole image is shown and the cached frame is forgotten, so a later
    // valid count cuts the frame afresh.
    if (m_nNumSteps <= 0)
    {
        m_imageFrameSource = {};
        m_texMain.setImage(image);
        return;
    }
    // A 640-pixel strip with 64 steps has 10-pixel frames, and frame 32 starts at row 320. The
    // jmin below keeps value 1.0 (index 64) on the last frame, 63.
    const int frameHeight = image.getHeight() / m_nNumSteps;
    const int frame = juce::jmin(index, m_nNumSteps - 1);
    // A cut-out is a new image each time: cut only when the frame changes, so
    // the texture is uploaded again only then.
    if (frame == m_nFrameShown && image == m_imageFrameSource && frameHeight == m_nFrameHeightShown)
        return;
    m_nFrameShown = frame;
    m_nFrameHeightShown = frameHeight;
    m_imageFrameSource = image;
    m_texMain.setImage(image.getClippedImage({ 0, frame * frameHeight, image.getWidth(), frameHeight }));
}

void TaJuceDragControl::mouseDown(const juce::MouseEvent& e)
{
    TaJuceControlWithHelpers::mouseDown(e);
    if (queryMouseDownHandledByHost(e) || m_bReadOnly.load())
        return;
    // The edit opens before mouseMaybeSetDefaultValue runs, and the drag baseline is read after
    // it, so a drag continues from whatever value that call leaves.
    editStarted();
    mouseMaybeSetDefaultValue(e);
    m_fDragStartValue = getValue();
    m_nLastDragX = e.getPosition().x;
    m_nLastDragY = e.getPosition().y;
    if (m_bDraggable)
        setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
}

void TaJuceDragControl::mouseDrag(const juce::MouseEvent& e)
{
    TaJuceControlWithHelpers::mouseDrag(e);
    if (queryMouseDragHandledByHost(e) || m_bReadOnly.load() || ! m_bDraggable || getDefaultModifierHeld(e))
        return;
    const int dx = e.getPosition().x - m_nLastDragX;
    const int dy = e.getPosition().y - m_nLastDragY;
    // The larger axis wins, and upward counts as an increase because screen y grows downward: dy
    // -10 with dx 2 gives delta 10.
    const float delta = (float) (std::abs(dy) > std::abs(dx) ? -dy : dx);
    // With the default speed 0.005, that delta of 10 adds 0.05 to a continuous value but only
    // 0.0002 to a stepped one, whose steps are 0.001 apart. About five pixels then make one step,
    // before the modifier multiplier.
    const float v = m_fDragStartValue + mouseModifierControlSpeedMultiplier(e) * (delta * m_fSpeed) * stepFactor(1.0f, 0.004f);
    setValue(v, true);
    // The baseline and the last position move on with each event, so each event adds only the
    // movement since the previous one, starting from the value left after limits and wrapping.
    m_fDragStartValue = getValue();
    m_nLastDragX = e.getPosition().x;
    m_nLastDragY = e.getPosition().y;
}

void TaJuceDragControl::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (queryMouseDragHandledByHost(e) || m_bReadOnly.load() || ! m_bDraggable || getDefaultModifierHeld(e))
        return;
    // Each wheel move is a whole edit of its own.
    editStarted();
    // A deltaY of 0.1 on a continuous control at default speed adds 0.1 × 0.005 × 30 = 0.015.
    const float v = getValue() + mouseModifierControlSpeedMultiplier(e) * ((wheel.deltaX + wheel.deltaY) * m_fSpeed)
                                     * stepFactor(30.0f, 0.12f);
    setValue(v, true);
    editEnded();
}

void TaJuceDragControl::mouseUp(const juce::MouseEvent& e)
{
    if (queryMouseUpHandledByHost(e) || m_bReadOnly.load())
        return;
    setMouseCursor(juce::MouseCursor::NormalCursor);
    // The edit stays open while the typing box that a double click opened runs.
    if (! m_modalTextEditor.isEntryRunning())
        editEnded();
}

void TaJuceDragControl::mouseEnter(const juce::MouseEvent& e)
{
    // Hover highlighting starts only for editable controls with hover effects, while mouseExit
    // restores the cursor and the border in every case.
    if (! m_bReadOnly.load() && ! m_bNoHoverEffects)
    {
        setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
        m_faderBorder.setColour(m_colBorderHover, TaJuceColourFader::globalFadeTimeMs);
    }
    TaJuceControlWithHelpers::mouseEnter(e);
}

void TaJuceDragControl::mouseExit(const juce::MouseEvent& e)
{
    setMouseCursor(juce::MouseCursor::NormalCursor);
    m_faderBorder.setColour(m_colBorder, TaJuceColourFader::globalFadeTimeMs);
    TaJuceControlWithHelpers::mouseExit(e);
}

void TaJuceDragControl::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (queryMouseDownHandledByHost(e) || m_bReadOnly.load() || m_bTypingDisabled)
        return;
    // Typing needs a converter from text to value; without one the double click is only logged.
    if (m_fnpConvertStringToParam == nullptr)
    {
        juce::Logger::writeToLog("TaJuceDragControl::mouseDoubleClick warning: ignored as m_fnpConvertStringToParam not set for "
                                 + getName());
        return;
    }
    // The press that made the double click has begun the edit already: the
    // typed value ends that one edit, so the host sees one balanced gesture.
    if (! m_bEditing)
        editStarted();
    activateModalTextEditor(getText());
}

void TaJuceDragControl::applyModalTextEditorSettings()
{
    auto* font = currentFont();
    // The text is 11 points when no font is current, otherwise the font's line height plus 2.
    float size = 11.0f;
    if (font != nullptr)
        size = (float) (font->getLineHeight() + 2); // 2 without a font record
    auto bounds = getScreenBounds();
    // Inside a border, the editor shrinks by one pixel on each side so the border stays visible;
    // jmax keeps a control narrower than 2 pixels from getting a negative size.
    if (m_bShowBorder)
        bounds = juce::Rectangle<int>(bounds.getX() + 1, bounds.getY() + 1, juce::jmax(0, bounds.getWidth() - 2),
                                      juce::jmax(0, bounds.getHeight() - 2));
    auto& editor = m_modalTextEditor;
    editor.setBounds(bounds);
    editor.setColour(juce::TextEditor::textColourId, m_colText);
    editor.setColour(juce::TextEditor::backgroundColourId, m_colEditorBackground);
    editor.setFont(juce::Font("Arial", size, juce::Font::plain));
    editor.setCaretVisible(true);
    editor.setReadOnly(m_bReadOnly.load());
    editor.setSelectAllWhenFocused(m_bReadOnly.load());
}

void TaJuceDragControl::releaseModalTextEditor(const juce::String& text)
{
    // Empty text keeps the value. Any other text goes through the converter as a notified change,
    // so limits and wrapping apply.
    if (m_fnpConvertStringToParam != nullptr && text.isNotEmpty())
        setValue(m_fnpConvertStringToParam(text), true);
    m_faderBorder.setColour(m_colBorder, TaJuceColourFader::globalFadeTimeMs);
    // Closes the edit that mouseDown or mouseDoubleClick opened.
    editEnded();
}

// Render thread.
void TaJuceDragControl::render(int)
{
    if (getWidth() == 0 || getHeight() == 0)
        return;
    if (! m_bTextMode.load())
    {
        // A changed drop-alpha setting forces the texture to upload again.
        if (m_texMain.m_bDropAlpha != m_bDropAlpha)
        {
            m_texMain.m_bDropAlpha = m_bDropAlpha;
            m_texMain.m_bNeedsUpload = true;
        }
        // exchange reads and clears the control's upload request in one step, so each request
        // causes one texture upload.
        if (m_bNeedsUpload.exchange(false))
            m_texMain.m_bNeedsUpload = true;
        glBindTexture(m_texMain);
        const auto colour = m_bTint ? m_colTint : juce::Colours::white;
        glColour(colour.withAlpha(getAlphaValueForDisablement()));
        m_texMain.glQuad(getLocalBounds());
        // The first glow texture goes with the off frame, and the second with the on frame shown
        // while editing.
        drawHoverGlow(getCurrentImageNum() == 0);
    }
    else
    {
        glSetFlag(GL_TEXTURE_2D, false);
        glFillRect(getLocalBounds(), m_colTextBackground);
        // Text needs both an editor and a bound parameter.
        if (m_pEditor != nullptr && m_nParamIndex != knNoParam)
            if (auto* processor = getProcessor())
                drawString(processor->getParameterTextForValue(m_nParamIndex, processor->getParam(m_nParamIndex).value), nullptr);
        // An opaque background is dimmed by a black overlay whose alpha is one minus the
        // disablement alpha, because drawString fades only the text itself.
        if (m_colTextBackground.getAlpha() > 0)
        {
            glSetFlag(GL_TEXTURE_2D, false);
            glFillRect(getLocalBounds(), juce::Colours::black.withAlpha(1.0f - getAlphaValueForDisablement()));
        }
    }
    // Drawn last, so the border lies over the image, the glow or the text.
    drawBorder();
}

void TaJuceDragControl::paint(juce::Graphics& g)
{
    if (m_bTextMode.load())
    {
        g.fillAll(m_colTextBackground);
        if (auto* processor = getProcessor(); processor != nullptr && m_nParamIndex != knNoParam)
            paintString(g, processor->getParameterTextForValue(m_nParamIndex, processor->getParam(m_nParamIndex).value), nullptr);
        return;
    }
    // The software path draws the whole off image scaled to the bounds, not a film-strip frame.
    if (m_images[0].isValid())
        g.drawImage(m_images[0], getLocalBounds().toFloat());
}

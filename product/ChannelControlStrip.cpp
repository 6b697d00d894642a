/*
 * Builds one channel's five controls: reference radio, polarity, delay readout, bypass and track
 * name, plus the activity icon. Every control reports to the editor as its listener. The editor
 * later reads them back through owns and its own value mapping. Once initialize has run, the
 * strip's own one-column grid holds the five controls in rows 0 to 4. The editor also places the
 * same control objects in the cells of its controls grid, and puts the name and icon in
 * m_bottomGrid. The strip's layout only fixes their sizes and styling.
 */
#include "product/ChannelControlStrip.h"

#include "framework/gui/TaJuceEditorBase.h"
#include "framework/processor/TaJuceResources.h"
#include "product/CorvaneFonts.h"

ChannelControlStrip::ChannelControlStrip(TaJuceEditorBase* editor, CorvaneProcessor* owner)
    : TaJuceOglGridComponent({})
{
    initialize(editor, owner);
}

ChannelControlStrip::~ChannelControlStrip()
{
    // The controls sit in the editor's grids; they leave them as they go.
    m_audioIcon.setSource(nullptr);
}

void ChannelControlStrip::initialize(TaJuceEditorBase* editor, CorvaneProcessor* owner)
{
    m_owner = owner;
    setEditor(editor);
    // Grid sizes are given as columns, then rows: one column and five rows, matching the cells
    // (0,0) to (0,4) filled at the end.
    setGridSize(1, 5);

    m_btnReference.setSize(24, 24);
    // The reference radio starts off. The editor sets its real value from the group's data once
    // the strip is built.
    m_btnReference.setValue(0.0f, true);
    m_btnReference.setEditor(editor);
    m_btnReference.addListener(editor);

    m_btnPolarity.setOverlayImage(getNamedResourceImage("Phase_png"));
    m_btnPolarity.setOverlayColour(textCol);
    m_btnPolarity.setButtonColour(offCol, onCol, offHoverCol, onHoverCol);
    m_btnPolarity.m_bNoHoverEffects = false;
    m_btnPolarity.setSize(40, 24);
    m_btnPolarity.setEditor(editor);
    m_btnPolarity.addListener(editor);

    // The delay readout is continuous text that can also be typed into. Typed text goes through
    // convertStringToParam_Delay. The 0.001 edit speed keeps a drag fine-grained over the
    // normalised range, where 1.0 is 240000 samples.
    m_dragDelay.m_bTextMode = true;
    m_dragDelay.m_nNumSteps = 1;
    m_dragDelay.m_bContinuous = true;
    m_dragDelay.setEditor(editor);
    setCanvasFont(m_dragDelay, 10);
    m_dragDelay.m_colText = textCol;
    m_dragDelay.setTextConversionFn(convertStringToParam_Delay);
    m_dragDelay.m_bTypingDisabled = false;
    m_dragDelay.setEditSpeedMultiple(0.001f);
    m_dragDelay.m_bShowBorder = true;
    m_dragDelay.m_colBorder = offCol;
    m_dragDelay.m_faderBorder.setColour(offCol, TaJuceColourFader::globalFadeTimeMs);
    m_dragDelay.setSize(40, 24);
    m_dragDelay.addListener(editor);

    m_btnBypass.setEditor(editor);
    m_btnBypass.setTextColour(textCol, TaJuceControlWithHelpers::eImageAll);
    setCanvasFont(m_btnBypass, 11);
    m_btnBypass.setButtonColour(offCol, onCol, offHoverCol, onHoverCol);
    m_btnBypass.setText("Bypass", TaJuceControlWithHelpers::eImageAll);
    m_btnBypass.m_bNoHoverEffects = false;
    m_btnBypass.setSize(40, 24);
    m_btnBypass.addListener(editor);

    m_txtName.setEditor(editor);
    m_txtName.m_colFieldText = textColDarker;
    setCanvasFont(m_txtName, 12);
    m_txtName.setText("temp name");
    // A track name may be at most 15 characters.
    m_txtName.limitTextInput(m_txtName.m_eLimitTextInput, 15);
    m_txtName.m_colFieldBackground = noColour;
    m_txtName.m_bNoHoverEffects = false;
    m_txtName.setSize(80, 24);
    m_txtName.addListener(editor);

    // The icon is not placed in this grid. The editor sets its level source and puts it beside the
    // name in m_bottomGrid.
    m_audioIcon.setSize(8, 8);
    m_audioIcon.setName("Audio Icon");
    m_audioIcon.setEditor(editor);

    setCellComponent(0, 0, &m_btnReference);
    setCellComponent(0, 1, &m_btnPolarity);
    setCellComponent(0, 2, &m_dragDelay);
    setCellComponent(0, 3, &m_btnBypass);
    setCellComponent(0, 4, &m_txtName);
}

// Only these five controls count. Labels, the icon and the bottom grid are left out, so the
// editor's per-strip dispatch reacts only to user-editable controls.
bool ChannelControlStrip::owns(const TaJuceControl* control) const
{
    return control == &m_btnReference || control == &m_btnPolarity || control == &m_dragDelay || control == &m_btnBypass
        || control == &m_txtName;
}

/*
 * The editor of one group member. It lays out a fixed frame with a utility bar (busy icon, logo,
 * menu button), a row with rename, group selector and Align, and a controls grid below. It
 * rebuilds the controls grid with one ChannelControlStrip per channel that getGroupChannels
 * returns. A timer tick follows the alignment state: the Align caption and lock, the busy icon,
 * the uncorrelated-signal overlay and the group list. updateGuiInner rebuilds or refreshes the
 * strips when the processor's draw and update flags are raised. A strip edit goes to a processor
 * setter, and a setter that reports a change triggers refreshGroup. While a capture runs, a
 * translucent cover lies over the grid, and Align and Cancel sit on top of it.
 */
#include "product/CorvaneEditor.h"

#include "framework/processor/TaJuceResources.h"
#include "product/CorvaneFonts.h"
#include "product/CorvanePalette.h"
#include "product/CorvaneProcessor.h"

#include <cmath>

namespace
{
constexpr auto eImageAll = TaJuceControlWithHelpers::eImageAll;
constexpr auto eImageOff = TaJuceControlWithHelpers::eImageOff;

// Buttons hold their state as a float, 1 for on and 0 for off.
float onOff(bool on)
{
    return on ? 1.0f : 0.0f;
}
} // namespace

CorvaneEditor::CorvaneEditor(CorvaneProcessor* processor)
    : TaJuceEditorBase(processor)
{
    runConstructionHooks();
}

CorvaneEditor::~CorvaneEditor()
{
    runDestructionHooks();
    // The strips' controls sit in the controls grid's cells, and the strips
    // refer to other instances: both go before any other member.
    m_controlsGrid.clearGridComponents(true);
    m_strips.clear(true);
}

void CorvaneEditor::init()
{
    startGuiUpdateTimer();
}

// This is nullptr when the base processor is not a CorvaneProcessor, so every caller checks the
// result before use.
CorvaneProcessor* CorvaneEditor::corvaneProcessor() const
{
    return dynamic_cast<CorvaneProcessor*>(m_pProcessor);
}

void CorvaneEditor::constructorStart()
{
    setSize(defaultWidth, defaultHeight);
}

void CorvaneEditor::constructorEnd()
{
    auto* processor = corvaneProcessor();

    m_btnAlign.setEditor(this);
    m_btnAlign.setTextColour(textCol, eImageAll);
    setCanvasFont(m_btnAlign, 12);
    m_btnAlign.setButtonColour(offCol, onCol, offHoverCol, onHoverCol);
    m_btnAlign.setName("Align button");
    m_btnAlign.setText("Align", eImageAll);
    m_btnAlign.m_bNoHoverEffects = false;
    m_btnAlign.setSize(86, 24);
    // Align is bound to CalculateAlignment. A non-zero value of that parameter is what this editor
    // treats as a capture in progress.
    m_btnAlign.setHardWiredParam(CorvaneParam::CalculateAlignment, this);
    m_btnAlign.addListener(this);

    m_selGroup.setEditor(this);
    m_selGroup.m_colText = textCol;
    setCanvasFont(m_selGroup, 12);
    m_selGroup.setName("Drop-down Group Selector");
    m_selGroup.m_bShowBorder = true;
    const juce::Colour border((juce::uint8) 100, (juce::uint8) 100, (juce::uint8) 100);
    m_selGroup.m_faderBorder.setColour(border, TaJuceColourFader::globalFadeTimeMs);
    m_selGroup.m_colBorder = border;
    m_selGroup.setSize(86, 24);
    m_selGroup.setHardWiredParam(CorvaneParam::MyGroupID, this);
    m_selGroup.addListener(this);

    m_txtGroupName.setEditor(this);
    m_txtGroupName.m_colFieldText = textCol;
    setCanvasFont(m_txtGroupName, 12);
    m_txtGroupName.setText("Group Name");
    // A group name may be at most 10 characters.
    m_txtGroupName.limitTextInput(m_txtGroupName.m_eLimitTextInput, 10);
    m_txtGroupName.m_colFieldBackground = noColour;
    m_txtGroupName.m_bShowBorder = true;
    m_txtGroupName.m_bNoHoverEffects = false;
    m_txtGroupName.setSize(86, 24);
    m_txtGroupName.addListener(this);

    m_btnRenameGroup.setEditor(this);
    m_btnRenameGroup.setOverlayImage(getNamedResourceImage("Rename_icon_png"));
    m_btnRenameGroup.setOverlayColour(textCol);
    m_btnRenameGroup.setButtonColour(noColour, onCol, true);
    m_btnRenameGroup.m_bNoHoverEffects = false;
    m_btnRenameGroup.setSize(24, 24);
    m_btnRenameGroup.addListener(this);

    m_mainGrid.setEditor(this);
    m_mainGrid.setName("m_mainGrid");
    m_mainGridBackground.setHorizontalColours(juce::Colour((juce::uint8) 41, (juce::uint8) 41, (juce::uint8) 41),
                                              juce::Colour((juce::uint8) 5, (juce::uint8) 5, (juce::uint8) 5));
    m_mainGrid.setGridBackground(&m_mainGridBackground, false, true);
    // Layout is recalculated only once all rows, columns, merges and cells are set, when auto
    // recalculation is switched back on. Row 0 (32) holds the utility bar, row 1 (10) is a spacer,
    // and row 2 (64) holds rename, selector and Align. Row 3 keeps no fixed height and holds the
    // controls grid. Columns 1 to 6 are 24, 6, 86, 34, 86 and 34 wide.
    m_mainGrid.setAutoRecalculation(false);
    m_mainGrid.setGridSize(8, 4);
    m_mainGrid.setRowHeight(0, 32, true);
    m_mainGrid.setRowHeight(1, 10, true);
    m_mainGrid.setRowHeight(2, 64, true);
    for (const auto& [column, width] : std::initializer_list<std::pair<int, int>> { { 1, 24 }, { 2, 6 }, { 3, 86 }, { 4, 34 }, { 5, 86 }, { 6, 34 } })
        m_mainGrid.setColumnWidth(column, width, true);
    // Merges take column, row, then width and height in cells: the utility bar and the controls
    // grid each span all eight columns of their row.
    m_mainGrid.setMerged(0, 0, 8, 1);
    m_mainGrid.setMerged(0, 3, 8, 1);
    m_mainGrid.setCellComponent(0, 0, &m_utilityGrid);
    m_mainGrid.setCellComponent(0, 3, &m_controlsGrid);
    m_mainGrid.setCellComponent(1, 2, &m_btnRenameGroup);
    m_mainGrid.setCellComponent(3, 2, &m_selGroup);
    m_mainGrid.setCellComponent(5, 2, &m_btnAlign);
    for (const int column : { 1, 3, 5 })
        m_mainGrid.setCellJustification(column, 2, TaJuceGridComponent::eJustifyCentre);
    m_mainGrid.setAutoRecalculation(true);
    addAndMakeVisible(&m_mainGrid, -1);

    // Cancel sits 5 pixels right of Align and stays hidden until a capture starts.
    // followCaptureState places both buttons again when it moves them onto the cover.
    m_btnCancel.setTopLeftPosition(m_btnAlign.getRight() + 5, m_btnAlign.getY());
    m_btnCancel.setEditor(this);
    m_btnCancel.setTextColour(juce::Colours::black, eImageAll);
    setCanvasFont(m_btnCancel, 12);
    m_btnCancel.setButtonColour(offCol, offCol, true);
    m_btnCancel.setText("Cancel", eImageAll);
    m_btnCancel.m_bNoHoverEffects = false;
    m_btnCancel.setSize(50, 24);
    m_btnCancel.setHardWiredParam(CorvaneParam::CancelAlignment, this);
    addAndMakeVisible(&m_btnCancel, -1);
    m_btnCancel.setVisible(false);

    m_utilityGrid.setName("m_utilityGrid");
    m_utilityGridBackground.setSolidColour(juce::Colour((juce::uint8) 62, (juce::uint8) 62, (juce::uint8) 62));
    m_utilityGrid.setGridBackground(&m_utilityGridBackground, false, true);
    m_utilityGrid.setAutoRecalculation(false);
    // The utility bar has seven columns: margins of 10 at both ends, the busy icon at 30, the logo
    // at 200 and the menu button at 30. Columns 2 and 4 take the remaining width.
    m_utilityGrid.setGridSize(7, 1);
    for (const auto& [column, width] : std::initializer_list<std::pair<int, int>> { { 0, 10 }, { 1, 30 }, { 3, 200 }, { 5, 30 }, { 6, 10 } })
        m_utilityGrid.setColumnWidth(column, width, true);

    m_btnTitle.setEditor(this);
    m_btnTitle.setTextColour(textCol, eImageAll);
    setCanvasFont(m_btnTitle, 14);
    m_btnTitle.setButtonColour(offCol, onCol, offHoverCol, onHoverCol);
    m_btnTitle.setName("Title Button");
    m_btnTitle.setText("?", eImageAll);
    m_btnTitle.m_bNoHoverEffects = false;
    m_btnTitle.setSize(24, 24);
    m_btnTitle.setHardWiredParam(CorvaneParam::ShowBaseMenu, this);
    m_btnTitle.addListener(this);

    m_busyIcon.setColour(onCol);
    m_busyIcon.addClickListener(this);
    m_busyIcon.setSize(30, 30);

    // The logo takes the width set for column 3, which is 200.
    m_logo.setSize(m_utilityGrid.getDesiredColumnWidth(3), 32);
    m_logo.setEditor(this);
    setCanvasFont(m_logo, 18);

    m_utilityGrid.setCellComponent(1, 0, &m_busyIcon);
    m_utilityGrid.setCellComponent(3, 0, &m_logo);
    m_utilityGrid.setCellComponent(5, 0, &m_btnTitle);
    m_utilityGrid.setCellJustification(5, 0, TaJuceGridComponent::eJustifyCentre);
    m_utilityGrid.setAutoRecalculation(true);

    m_controlsGrid.setName("m_controlsGrid");
    m_controlsGrid.setAutoRecalculation(false);
    // A single placeholder cell stays until drawGroupControls builds the real layout.
    m_controlsGrid.setGridSize(1, 1);
    m_controlsGrid.setAutoRecalculation(true);

    // The cover starts at the top of row 1, just below the utility bar. It is sized to the whole
    // main grid and added hidden, so it only appears during a capture.
    m_btnControlsFader.setTopLeftPosition(m_mainGrid.getCellBounds(0, 1).getTopLeft());
    const juce::Colour shade((juce::uint8) 50, (juce::uint8) 50, (juce::uint8) 50, (juce::uint8) 100);
    m_btnControlsFader.setButtonColour(shade, shade, shade, shade);
    m_btnControlsFader.setSize(m_mainGrid.getWidth(), m_mainGrid.getHeight());
    addChildComponent(&m_btnControlsFader, -1);

    m_overlay.setEditor(this);
    m_overlay.init();
    m_overlay.showOverlayWindow(false);
    addChildComponent(&m_overlay, -1);

    // resized applies the bounds to the finished layout. Raising the draw flag makes the next
    // updateGuiInner build the strips.
    resized();
    if (processor != nullptr)
        processor->setDrawControlGridOnAll(true);
}

void CorvaneEditor::resized()
{
    TaJuceEditorBase::resized();
    // The grids move their cells' components: no frame may walk them meanwhile.
    changeComponentTree([this] {
        m_mainGrid.setBounds(getLocalBounds());
        m_overlay.setBounds(getLocalBounds());
        // The cover follows the main grid's size. Its position stays where constructorEnd put it.
        m_btnControlsFader.setSize(m_mainGrid.getWidth(), m_mainGrid.getHeight());
    });
}

//==============================================================================
juce::String CorvaneEditor::alignCaption(bool capturing, int listenState, int capturedSamples, double sampleRate)
{
    // Worked example at 48000 Hz: 1 captured sample gives ceil(1/48000) = 1, so "1". 48000 samples
    // still give "1", and 48001 give "2". With no samples yet the caption is "Waiting...", and a
    // non-positive rate shows "1". Outside a capture, any non-zero listen state reads
    // "Calculating...".
    if (capturing)
    {
        if (capturedSamples <= 0)
            return "Waiting...";
        // Divided by the rate itself: a fractional rate must not count a
        // second early, and the first samples already count as second 1.
        const double seconds = sampleRate > 0.0 ? std::ceil((double) capturedSamples / sampleRate) : 1.0;
        return juce::String(juce::jmax(1, (int) seconds));
    }
    return listenState != 0 ? "Calculating..." : "Align";
}

void CorvaneEditor::timerCallbackInner()
{
    auto* processor = corvaneProcessor();
    if (processor == nullptr)
        return;

    // Capturing is read from the parameter itself, not from the button, so a change made by the
    // host is followed too.
    const bool capturing = processor->getParam(CorvaneParam::CalculateAlignment).value != 0.0f;
    const int listenState = processor->getListenState();
    const auto caption = alignCaption(capturing, listenState, processor->getCapturedSamples(), processor->getSampleRate());
    // What this tick changes on screen asks for a frame; the busy icon asks
    // by itself while it turns.
    bool changed = false;
    // While capturing Align stays pressable: a second press ends the capture.
    if (! capturing && m_btnAlign.m_bReadOnly.load() != (listenState != 0))
    {
        m_btnAlign.setReadOnly(listenState != 0);
        changed = true;
    }
    // setText writes every image, so the off image's text stands for what the button shows.
    if (m_btnAlign.getText(eImageOff) != caption)
    {
        m_btnAlign.setText(caption, eImageAll);
        changed = true;
    }

    // Only listen state 1 turns the busy icon. Other non-zero states change just the caption.
    m_busyIcon.setBusy(listenState == 1);
    const bool found = processor->getFoundUncorrelated();
    const bool overlayWasShown = m_overlay.isVisible();
    const auto overlayText = m_overlay.getShownText();
    // The overlay is set on every tick. A frame is asked for only when its visibility flips or,
    // while it is shown, its text changes.
    m_overlay.showOverlayWindow(found);
    if (m_overlay.isVisible() != overlayWasShown || (found && m_overlay.getShownText() != overlayText))
        changed = true;
    // The flag stays raised once set (a restored state or a rename raises it),
    // so the names are read again on every tick: only new names are a change.
    if (processor->getUpdateDropdown())
    {
        const auto options = processor->getGroupDropdownOptions();
        // The selector is reset only when the names differ, which spares a redraw and a reset
        // selection on every tick.
        if (options != m_selGroup.m_arrstrOptions)
        {
            m_selGroup.setOptions(options, 0);
            changed = true;
        }
    }
    if (changed)
        m_oglComponent.requestFrame();

    // An update may have cleared the parameter's changed mark before the
    // cover saw it; the cover follows the state itself.
    followCaptureState();
}

void CorvaneEditor::updateGuiInner()
{
    auto* processor = corvaneProcessor();
    if (processor == nullptr)
        return;

    // Outside the timer, the group list is set unconditionally.
    m_selGroup.setOptions(processor->getGroupDropdownOptions(), 0);
    // A rebuild comes before a refresh: the strips may belong to members that
    // have gone, and a refresh must only ever write a strip's own channel.
    if (processor->getDrawControlGrid())
        drawGroupControls();
    if (processor->getUpdateControlGrid())
        updateGroupControls();
    // updateGroupControls raises the draw flag when the members changed, so this second check
    // rebuilds the strips in the same pass instead of on a later update.
    if (processor->getDrawControlGrid())
        drawGroupControls();
    followCaptureState();
}

void CorvaneEditor::followCaptureState()
{
    auto* processor = corvaneProcessor();
    if (processor == nullptr)
        return;
    const bool capturing = processor->getParam(CorvaneParam::CalculateAlignment).value != 0.0f;
    // Nothing is done when the cover and Cancel already match the capture state, which keeps the
    // component tree still on most ticks.
    if (capturing == m_btnControlsFader.isVisible() && capturing == m_btnCancel.isVisible())
        return;

    changeComponentTree([&] {
        if (capturing && ! m_btnControlsFader.isVisible())
        {
            // Align stays where it is on screen, now on the cover.
            const auto p = m_btnControlsFader.getLocalPoint(&m_btnAlign, juce::Point<int>());
            // The grid must drop Align before Align is reparented. Otherwise the grid's layout
            // would keep moving a component that now lives on the cover.
            m_mainGrid.removeCellComponent(&m_btnAlign);
            m_btnControlsFader.addAndMakeVisible(m_btnAlign);
            m_btnControlsFader.addAndMakeVisible(m_btnCancel);
            m_btnAlign.setTopLeftPosition(p);
            m_btnCancel.setTopLeftPosition(m_btnAlign.getRight() + 5, m_btnAlign.getY());
            m_btnControlsFader.setVisible(true);
        }
        else if (! capturing && m_btnControlsFader.isVisible())
        {
            m_btnControlsFader.setVisible(false);
            // Removing the cover's children detaches both Align and Cancel. Align returns to cell
            // (5,2), the cell constructorEnd gave it.
            m_btnControlsFader.removeAllChildren();
            m_mainGrid.setCellComponent(5, 2, &m_btnAlign);
        }
        m_btnCancel.setVisible(capturing);
    });
}

//==============================================================================
ControlStripValues CorvaneEditor::valuesOf(const ChannelControlStrip& strip)
{
    // The strip's controls become the values the processor's setters take. The delay stays
    // normalised, and the owner and channel identify which instance and channel are meant.
    ControlStripValues values;
    values.isReference = strip.m_btnReference.getValue() != 0.0f;
    values.delay = strip.m_dragDelay.getValue();
    values.polarity = strip.m_btnPolarity.getValue() != 0.0f;
    values.bypass = strip.m_btnBypass.getValue() != 0.0f;
    values.processor = strip.m_owner;
    values.channel = strip.m_nChannel;
    values.trackName = strip.m_txtName.getText();
    return values;
}

void CorvaneEditor::drawGroupControls()
{
    auto* processor = corvaneProcessor();
    if (processor == nullptr)
        return;

    changeComponentTree([&] {
        // The cells are cleared before the strips go, so no grid cell still points into a strip
        // that has been removed.
        m_controlsGrid.clearGridComponents(true);
        m_strips.clear(true);

        m_controlsGrid.setAutoRecalculation(false);
        const auto rows = processor->getGroupChannels(processor);
        const int n = rows.size();

        // Fresh columns and rows, without the previous layout's spans and sizes.
        m_controlsGrid.resetMergedCells();
        // Shrinking to 0 by 0 first drops every old column's width and limits. The new grid then
        // starts with one gap column and six rows: reference, polarity, delay, bypass, name with
        // icon, and a 20-pixel bottom row.
        m_controlsGrid.setGridSize(0, 0);
        m_controlsGrid.setGridSize(1, 6);
        m_controlsGrid.setRowHeight(5, 20, true);

        m_lblReference.init(this, "Reference");
        m_lblPolarity.init(this, "Polarity");
        m_lblSamples.init(this, "Samples");

        m_btnBypassAll.setEditor(this);
        m_btnBypassAll.setTextColour(textCol, eImageAll);
        setCanvasFont(m_btnBypassAll, 12);
        m_btnBypassAll.setButtonColour(offCol, onCol, offHoverCol, onHoverCol);
        m_btnBypassAll.setText("Bypass All", eImageAll);
        m_btnBypassAll.m_bNoHoverEffects = false;
        m_btnBypassAll.setSize(50, 35);
        m_btnBypassAll.addListener(this);

        // Strip columns narrow as channels are added, down to minColumnWidth. Past
        // maxChannelsAtDefaultWidth the editor widens instead, to n + 3 gap columns plus n + 2
        // content columns: labels, n strips and Bypass All.
        int colW = juce::jmax(100 - columnGap * n, minColumnWidth);
        int width = defaultWidth;
        if (n > maxChannelsAtDefaultWidth)
        {
            colW = minColumnWidth;
            width = (n + 3) * columnGap + (n + 2) * minColumnWidth;
        }
        setSize(width, getHeight());

        // Column layout for n strips: gap 0, labels 1, gap 2, then strips at 3, 5, 7 and so on,
        // each followed by a gap. For n = 2 that gives strips at 3 and 5, gaps at 4 and 6, Bypass
        // All at 7 and a last gap at 8.
        m_controlsGrid.setColumnLimits(0, columnGap, -1);
        m_controlsGrid.insertColumn(1);
        m_controlsGrid.setColumnWidth(1, colW, true);
        m_controlsGrid.setCellComponent(1, 0, &m_lblReference);
        m_controlsGrid.setCellComponent(1, 1, &m_lblPolarity);
        m_controlsGrid.setCellComponent(1, 2, &m_lblSamples);
        m_controlsGrid.insertColumn(2);

        for (int i = 0; i < n; ++i)
        {
            const auto& row = rows.getReference(i);
            const int c = 3 + 2 * i;
            m_controlsGrid.insertColumn(c);
            m_controlsGrid.setColumnWidth(c, colW, true);
            auto* strip = m_strips.add(new ChannelControlStrip(this, row.processor));

            auto& bottom = strip->m_bottomGrid;
            bottom.setAutoRecalculation(false);
            bottom.setEditor(this);
            bottom.setName("Strip Bottom Grid");
            bottom.setGridSize(2, 1);
            bottom.setColumnWidth(1, 12, true);

            strip->m_nChannel = 0;
            strip->m_txtName.setText(row.trackName);
            strip->m_audioIcon.setSource(row.processor->getLevelMeter(0));
            // The name of this editor's own instance is drawn in the highlight colour.
            if (row.processor == processor)
                strip->m_txtName.m_colFieldText = onCol;
            // A channel-1 row is treated as the right channel of the row before it. That strip's
            // name gains "[L]" and this one's "[R]", and this icon follows level meter 1 instead
            // of 0.
            if (row.channel == 1 && i > 0)
            {
                strip->m_nChannel = 1;
                m_strips[i - 1]->m_txtName.setText(rows.getReference(i - 1).trackName + "[L]");
                strip->m_txtName.setText(row.trackName + "[R]");
                strip->m_audioIcon.setSource(row.processor->getLevelMeter(1));
            }
            bottom.setCellComponent(0, 0, &strip->m_txtName);
            bottom.setCellJustification(0, 0, TaJuceGridComponent::eJustifyFillWidthCentre);
            bottom.setCellComponent(1, 0, &strip->m_audioIcon);
            bottom.setCellJustification(1, 0, TaJuceGridComponent::eJustifyCentre);
            bottom.setAutoRecalculation(true);

            strip->m_btnReference.setValue(onOff(row.isReference), true);
            // The reference is read-only while on, so the reference changes only by choosing
            // another channel, never by switching the current one off.
            strip->m_btnReference.setReadOnly(row.isReference);
            strip->m_dragDelay.setValue(row.delay, true);
            strip->m_btnPolarity.setValue(onOff(row.polarity), true);
            strip->m_btnBypass.setValue(onOff(row.bypass), true);

            m_controlsGrid.setCellComponent(c, 0, &strip->m_btnReference);
            m_controlsGrid.setCellComponent(c, 1, &strip->m_btnPolarity);
            m_controlsGrid.setCellComponent(c, 2, &strip->m_dragDelay);
            m_controlsGrid.setCellComponent(c, 3, &strip->m_btnBypass);
            m_controlsGrid.setCellComponent(c, 4, &bottom);
            m_controlsGrid.setCellJustification(c, 0, TaJuceGridComponent::eJustifyCentre);
            for (const int r : { 1, 2, 3 })
                m_controlsGrid.setCellJustification(c, r, TaJuceGridComponent::eJustifyFillWidthCentre);

            if (row.channel == 1 && i > 0)
            {
                // The two channels of one instance sit close, linked by dashes.
                strip->m_lblLinkTop.init(this, "-");
                strip->m_lblLinkBottom.init(this, "-");
                m_controlsGrid.setCellComponent(c - 1, 1, &strip->m_lblLinkTop);
                m_controlsGrid.setCellComponent(c - 1, 2, &strip->m_lblLinkBottom);
                // The gap column between the two channels of one instance gets a fixed gap width
                // and carries dashes in the polarity and delay rows.
                m_controlsGrid.setColumnWidth(c - 1, columnGap, true);
            }
            m_controlsGrid.insertColumn(c + 1);
            m_controlsGrid.setColumnLimits(c + 1, columnGap, -1);
        }

        const int b = 2 * n + 3;
        m_controlsGrid.insertColumn(b);
        m_controlsGrid.setColumnWidth(b, colW, true);
        // Bypass All spans the polarity and delay rows, one column wide and two rows high.
        m_controlsGrid.setMerged(b, 1, 1, 2);
        m_controlsGrid.setCellComponent(b, 1, &m_btnBypassAll);
        m_controlsGrid.setCellJustification(b, 1, TaJuceGridComponent::eJustifyCentre);
        m_controlsGrid.insertColumn(b + 1);
        m_controlsGrid.setColumnLimits(b + 1, columnGap, -1);

        m_controlsGrid.setAutoRecalculation(true);
        // Bypass All is set from the strips' bypass values only after every strip has them. The
        // draw flag is then cleared so the rebuild does not repeat.
        updateBypassAll();
        processor->setDrawControlGrid(false);
    });
}

void CorvaneEditor::updateGroupControls()
{
    auto* processor = corvaneProcessor();
    if (processor == nullptr)
        return;

    const auto rows = processor->getGroupChannels(processor);
    // Same count is not enough: a member may have left as another joined.
    bool sameChannels = rows.size() == m_strips.size();
    for (int i = 0; sameChannels && i < rows.size(); ++i)
        sameChannels = rows.getReference(i).processor == m_strips[i]->m_owner
                    && rows.getReference(i).channel == m_strips[i]->m_nChannel;
    if (! sameChannels)
    {
        // A rebuild is requested and this update is dropped. updateGuiInner's second draw check
        // then rebuilds within the same pass.
        processor->setDrawControlGridOnAll(true);
        processor->setUpdateControlGrid(false);
        return;
    }

    for (int i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows.getReference(i);
        auto* strip = m_strips[i];
        strip->m_dragDelay.setValue(row.delay, true);
        strip->m_btnPolarity.setValue(onOff(row.polarity), true);
        strip->m_btnBypass.setValue(onOff(row.bypass), true);
        strip->m_txtName.setText(row.trackName);
        // The icon follows the level meter of the row's own channel, 0 or 1.
        strip->m_audioIcon.setSource(row.processor->getLevelMeter(row.channel));
        if (row.channel == 1 && i > 0)
        {
            m_strips[i - 1]->m_txtName.setText(rows.getReference(i - 1).trackName + "[L]");
            strip->m_txtName.setText(row.trackName + "[R]");
        }
        strip->m_btnReference.setValue(onOff(row.isReference), true);
        strip->m_btnReference.setReadOnly(row.isReference);
    }
    updateBypassAll();
    processor->setUpdateControlGrid(false);
}

void CorvaneEditor::updateBypassAll()
{
    // Bypass All shows on only when every strip is bypassed. With no strips at all it shows on.
    bool allBypassed = true;
    for (auto* strip : m_strips)
        allBypassed = allBypassed && strip->m_btnBypass.getValue() != 0.0f;
    m_btnBypassAll.setValue(onOff(allBypassed), false);
}

//==============================================================================
void CorvaneEditor::refreshGroup()
{
    // The update and GUI-update flags are raised on the processor's "OnAll" calls, which is how
    // members other than this one are asked to refresh.
    if (auto* processor = corvaneProcessor())
    {
        processor->setUpdateControlGridOnAll(true);
        processor->setNeedToUpdateGuiOnAll();
    }
}

void CorvaneEditor::setRenameMode(bool on)
{
    auto* processor = corvaneProcessor();
    // Rename mode swaps the selector for the name field in cell (3,2), and the field starts with
    // the current group name. Leaving the mode raises the dropdown flags, so the timer reloads the
    // list with the new name.
    changeComponentTree([&] {
        if (on)
        {
            m_selGroup.setVisible(false);
            m_mainGrid.setCellComponent(3, 2, &m_txtGroupName);
            if (processor != nullptr)
                m_txtGroupName.setText(processor->getCurrentGroupName());
            m_txtGroupName.setVisible(true);
        }
        else
        {
            m_txtGroupName.setVisible(false);
            m_mainGrid.setCellComponent(3, 2, &m_selGroup);
            if (processor != nullptr)
                processor->setUpdateDropdownOnAll(true);
            m_selGroup.setVisible(true);
        }
    });
}

void CorvaneEditor::controlEditStarted(TaJuceControl* control)
{
    TaJuceEditorBase::controlEditStarted(control);
}

void CorvaneEditor::controlValueChanged(TaJuceControl* control)
{
    if (auto* processor = corvaneProcessor(); processor != nullptr && control != nullptr)
    {
        // A change of group always refreshes. Bypass All sets bypass on every member and
        // refreshes. A typed group name is stored without a refresh.
        bool refresh = control == &m_selGroup;
        if (control == &m_btnBypassAll)
        {
            processor->setBypassParameterOnAll(control->getValue() != 0.0f);
            refresh = true;
        }
        else if (control == &m_btnRenameGroup)
            setRenameMode(control->getValue() != 0.0f);
        else if (control == &m_txtGroupName)
            processor->setCurrentGroupName(m_txtGroupName.getText());
        else
            for (auto* strip : m_strips)
            {
                // Only the strip that owns the control handles it, and the loop stops there. Each
                // setter reports whether anything changed, and only then is the group refreshed.
                // The reference is acted on only when switched on. The delay is left to
                // controlEditEnded.
                if (! strip->owns(control))
                    continue;
                const auto values = valuesOf(*strip);
                if (control == &strip->m_btnPolarity)
                    refresh = processor->setPolarityParameterFromControls(values);
                else if (control == &strip->m_btnBypass)
                    refresh = processor->setThisBypassParameterFromControls(values);
                else if (control == &strip->m_btnReference && values.isReference)
                    refresh = processor->changeGroupReference(strip->m_owner, strip->m_nChannel);
                else if (control == &strip->m_txtName)
                    refresh = processor->changeChannelName(values);
                break;
            }
        if (refresh)
            refreshGroup();
    }
    TaJuceEditorBase::controlValueChanged(control);
}

void CorvaneEditor::controlEditEnded(TaJuceControl* control)
{
    if (auto* processor = corvaneProcessor(); processor != nullptr && control != nullptr)
        for (auto* strip : m_strips)
            if (control == &strip->m_dragDelay)
            {
                // The delay is sent once the edit ends, not on every drag step, and the group is
                // refreshed only when the setter reports a change.
                if (processor->setDelayParameterFromControls(valuesOf(*strip)))
                    refreshGroup();
                break;
            }
    TaJuceEditorBase::controlEditEnded(control);
}

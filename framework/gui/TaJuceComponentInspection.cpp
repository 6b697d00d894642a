#include "framework/gui/TaJuceComponentInspection.h"

#include "framework/gui/TaJuceDiagnostics.h"
#include "framework/gui/TaJuceEditorBase.h"
#include "framework/gui/TaJuceOglFont.h"
#include "framework/gui/TaOglChildComponent.h"
#include "framework/processor/TaJuceString.h"

using namespace juce::gl;

namespace
{
juce::String nameOrNoName(const juce::Component& c)
{
    return c.getName().isNotEmpty() ? c.getName() : juce::String("[no name]");
}

// "[index:computed,desired,min to max]" for each column or row.
template <typename Size, typename Desired, typename Limits>
juce::String describeAxis(int count, Size size, Desired desired, Limits limits)
{
    juce::String text;
    for (int i = 0; i < count; ++i)
    {
        int min = -1, max = -1;
        limits(i, min, max);
        text << "[" << i << ":" << size(i) << "," << desired(i);
        if (min != -1 || max != -1)
            text << "," << min << " to " << max;
        text << "]";
    }
    return text;
}

void describeInto(juce::StringArray& out, juce::Component* c, juce::Array<bool> depthFlags, bool isLast,
                  juce::Point<int> parentOrigin)
{
    if (c == nullptr)
        return;

    juce::String prefix;
    for (bool flag : depthFlags)
        prefix << (flag ? "|    " : "     ");
    juce::String line = c->isVisible() && (c->getWidth() == 0 || c->getHeight() == 0) ? "!" : " ";
    line << prefix;
    juce::String continuation = prefix;
    if (! depthFlags.isEmpty())
    {
        line << (isLast ? "+-- " : "|-- ");
        continuation << (isLast ? "      " : "|     ");
    }

    line << nameOrNoName(*c);
    if (auto* drawn = dynamic_cast<TaOglChildComponent*>(c))
        line << "[" << drawn->getTypeName() << "]";
    if (! c->isVisible())
        line << "<invisible>";
    const auto pos = c->getPosition();
    const auto absolute = parentOrigin + pos;
    line << " [" << absolute.x << "," << absolute.y << "]-[" << (absolute.x + c->getWidth()) << "," << (absolute.y + c->getHeight())
         << "], local (" << pos.x << "," << pos.y << "," << c->getWidth() << "," << c->getHeight() << ")";
    out.add(line);

    if (auto* grid = dynamic_cast<TaJuceGridInspection*>(c))
    {
        juce::String text;
        text << " " << continuation << "Columns (" << grid->getNumColumns() << "): "
             << describeAxis(grid->getNumColumns(), [grid](int i) { return grid->getColumnWidth(i); },
                             [grid](int i) { return grid->getDesiredColumnWidth(i); },
                             [grid](int i, int& lo, int& hi) { grid->getColumnLimits(i, lo, hi); })
             << "\r\n"
             << " " << continuation << "Rows (" << grid->getNumRows() << "): "
             << describeAxis(grid->getNumRows(), [grid](int i) { return grid->getRowHeight(i); },
                             [grid](int i) { return grid->getDesiredRowHeight(i); },
                             [grid](int i, int& lo, int& hi) { grid->getRowLimits(i, lo, hi); });
        out.add(text);
    }

    depthFlags.add(! isLast);
    const int numChildren = c->getNumChildComponents();
    for (int i = 0; i < numChildren; ++i)
        describeInto(out, c->getChildComponent(i), depthFlags, i == numChildren - 1, absolute);
}

// The cell of a grid under a point of the top-level component, as "[column,row]".
juce::String cellUnder(juce::Component* gridComponent, juce::Component* top, juce::Point<int> mouseInTop)
{
    auto* grid = dynamic_cast<TaJuceGridInspection*>(gridComponent);
    int column = 0, row = 0;
    if (grid == nullptr || ! grid->findCell(gridComponent->getLocalPoint(top, mouseInTop), column, row))
        return {};
    return "[" + juce::String(column) + "," + juce::String(row) + "]";
}

// Render thread: a one-pixel outline of a component's area, in editor pixels.
void outline(TaJuceEditorBase& editor, juce::Component* c, const juce::Rectangle<int>& area, juce::Colour colour)
{
    auto& canvas = editor.m_oglComponent;
    canvas.glSetFlag(GL_TEXTURE_2D, false);
    canvas.glColour(colour);
    canvas.glRectOutline(editor.getLocalArea(c, area));
}
} // namespace

juce::StringArray TaJuceComponentInspection::describeComponentTree(juce::Component* c, juce::Array<bool> depthFlags, bool isLast,
                                                                   juce::Point<int> parentOrigin)
{
    juce::StringArray out;
    describeInto(out, c, std::move(depthFlags), isLast, parentOrigin);
    return out;
}

void TaJuceComponentInspection::dumpComponentTree(juce::Component* c, juce::Array<bool> depthFlags, bool isLast,
                                                  juce::Point<int> parentOrigin)
{
    for (const auto& text : describeComponentTree(c, std::move(depthFlags), isLast, parentOrigin))
        juce::Logger::outputDebugString(text);
}

juce::String TaJuceComponentInspection::getStringOfComponent(juce::Component* comp, juce::Point<int> mouseInTop)
{
    if (comp == nullptr)
        return {};
    auto* drawn = dynamic_cast<TaOglChildComponent*>(comp);
    juce::String text = "  ";
    if (! comp->isVisible())
        text << "[hidden]";
    if (! comp->isEnabled())
        text << "[disabled]";
    if (comp->getName().isNotEmpty())
        text << comp->getName();
    else if (drawn != nullptr)
        text << "(" << drawn->getTypeName() << ")";
    if (drawn != nullptr && drawn->m_pEditor == nullptr)
        text << "[no editor]";
    auto address = juce::String::toHexString((juce::int64) (juce::pointer_sized_int) comp);
    TaJuceString::prependZeros<juce::int64>(address);
    text << " (0x" << address << ")";
    if (const auto cell = cellUnder(comp, comp->getTopLevelComponent(), mouseInTop); cell.isNotEmpty())
        text << " " << cell;
    text << " Position: " << comp->getX() << ", " << comp->getY() << " Size: " << comp->getWidth() << ", " << comp->getHeight();
    return text;
}

void TaJuceEditorBase::addComponentsUnder(juce::Array<juce::Component*>& out, juce::Component* c, const juce::Point<int>& p)
{
    if (c == nullptr)
        return;
    for (auto* child : c->getChildren())
        addComponentsUnder(out, child, p - child->getPosition());
    if (c->getLocalBounds().contains(p))
        out.add(c);
}

juce::Component* TaJuceComponentInspection::getAnyComponentAt(juce::Component* c, juce::Point<int> p)
{
    if (c == nullptr || ! c->getLocalBounds().contains(p) || ! c->hitTest(p.x, p.y))
        return nullptr;
    for (int i = c->getNumChildComponents(); --i >= 0;)
    {
        auto* child = c->getChildComponent(i);
        if (auto* found = getAnyComponentAt(child, p - child->getPosition()))
            return found;
    }
    return c;
}

void TaJuceComponentInspection::generateGridInformation(juce::Array<GridInfo>& out, juce::Component* c,
                                                        juce::Array<bool> depthFlags, bool isLast)
{
    if (c == nullptr)
        return;
    if (dynamic_cast<TaJuceGridInspection*>(c) != nullptr)
        out.add({ depthFlags, c, isLast });
    depthFlags.add(! isLast);

    juce::Component* lastGrid = nullptr;
    for (int i = c->getNumChildComponents(); --i >= 0 && lastGrid == nullptr;)
        if (dynamic_cast<TaJuceGridInspection*>(c->getChildComponent(i)) != nullptr)
            lastGrid = c->getChildComponent(i);
    for (auto* child : c->getChildren())
        generateGridInformation(out, child, depthFlags, child == lastGrid);
}

// Render thread.
void TaJuceComponentInspection::renderComponentsUnderMouse(TaJuceEditorBase& editor, int state, juce::StringArray& lines)
{
    auto* top = editor.getTopLevelComponent();
    if (top == nullptr)
        return;
    const auto m = top->getLocalPoint(nullptr, TaJuceDiagnosticsInput::get().getMouseScreenPosition());
    auto* c = top->getComponentAt(m);
    juce::Array<juce::Component*> under;
    TaJuceEditorBase::addComponentsUnder(under, top, m);
    auto* a = c != nullptr ? getAnyComponentAt(c, c->getLocalPoint(top, m)) : nullptr;

    if (state == 1)
        lines.add("Mouse: (" + juce::String(m.x) + ", " + juce::String(m.y) + ")");

    juce::StringArray second;
    if (! under.isEmpty())
    {
        if (state == 1)
            second.add("Components directly under the mouse:");
        for (auto* comp : under)
        {
            outline(editor, comp, comp->getLocalBounds(), juce::Colour((juce::uint8) 0, 0, 255, (juce::uint8) 128));
            if (state == 1)
                second.add(getStringOfComponent(comp, m));
        }
    }

    // From the innermost component (visible or not) out to the top.
    juce::Array<juce::Component*> chain;
    for (; a != nullptr && a != c; a = a->getParentComponent())
        chain.add(a);
    for (; c != nullptr; c = c->getParentComponent())
        chain.add(c);
    if (! chain.isEmpty())
    {
        if (state == 1)
            lines.add("Mouse Over:");
        for (int k = 0; k < chain.size(); ++k)
        {
            if (k < 16)
            {
                const auto v = (juce::uint8) (255 - 16 * k);
                outline(editor, chain[k], chain[k]->getLocalBounds(), juce::Colour(v, (juce::uint8) (255 - v), (juce::uint8) 0));
            }
            if (state == 1)
                lines.add(getStringOfComponent(chain[k], m));
        }
    }
    lines.addArray(second);
}

// Render thread.
void TaJuceComponentInspection::renderGridOverlay(TaJuceEditorBase& editor)
{
    auto* top = editor.getTopLevelComponent();
    auto* font = editor.m_oglComponent.m_pFont10.get();
    if (top == nullptr)
        return;
    auto& input = TaJuceDiagnosticsInput::get();

    juce::Array<GridInfo> infos;
    generateGridInformation(infos, top, {}, true);
    const int W = editor.getWidth();
    auto& canvas = editor.m_oglComponent;
    canvas.glSetFlag(GL_TEXTURE_2D, false);
    canvas.glFillRect(juce::Rectangle<int>::leftTopRightBottom(W - 220, 0, W, 12 * infos.size() + 20),
                      juce::Colours::black.withAlpha((juce::uint8) 150));

    const auto screenMouse = input.getMouseScreenPosition();
    const auto mouseInTop = top->getLocalPoint(nullptr, screenMouse);
    const auto mouseInEditor = editor.getLocalPoint(nullptr, screenMouse);
    juce::Array<juce::Component*> under;
    TaJuceEditorBase::addComponentsUnder(under, top, mouseInTop);

    for (int k = 0; k < infos.size(); ++k)
    {
        const auto& info = infos.getReference(k);
        auto* gridComponent = info.grid;
        auto* grid = info.getGrid();
        const juce::Rectangle<int> lineArea(W - 210, 10 + 12 * k, 200, 12);

        const auto cellText = under.contains(gridComponent) ? cellUnder(gridComponent, top, mouseInTop) : juce::String();
        const auto label = cellText + nameOrNoName(*gridComponent);
        auto labelColour = gridComponent->isVisible() ? juce::Colours::white : juce::Colours::grey;

        if (lineArea.contains(mouseInEditor) && grid != nullptr)
        {
            const auto blink = input.getCurrentTimeMillis() % 1000 < 500 ? juce::Colours::red : juce::Colours::green;
            for (int row = 0; row < grid->getNumRows(); ++row)
                for (int column = 0; column < grid->getNumColumns(); ++column)
                    outline(editor, gridComponent, grid->getCellBounds(column, row), blink.withAlpha(0.5f));
            outline(editor, gridComponent, gridComponent->getLocalBounds(), blink);
            labelColour = juce::Colours::yellow;
            const auto mods = input.getModifiers();
            if (mods.isShiftDown())
                grid->setDrawDebug(true);
            if (mods.isCommandDown())
                grid->setDrawDebug(false);
        }

        juce::String tree;
        for (bool flag : info.depthFlags)
            tree << (flag ? "|   " : "    ");
        if (! info.depthFlags.isEmpty())
            tree << (info.isLast ? "+- " : "|- ");
        const int treeWidth = font != nullptr ? font->getStringWidth(tree) : 0;
        editor.drawDiagnosticsString(lineArea, tree, juce::Colours::white);
        editor.drawDiagnosticsString({ W - 210 + treeWidth, 10 + 12 * k, juce::jmax(200 - treeWidth, 0), 12 }, label, labelColour);
    }
}

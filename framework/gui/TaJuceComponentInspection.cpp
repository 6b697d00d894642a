/*
 * Debug text about components: an indented tree dump of a component and its descendants with
 * absolute and local bounds, and a one-line description of a single component with its state, name
 * or type, address and bounds. The tree dump collects its lines first, then writes each to JUCE's
 * debug output.
 */
#include "framework/gui/TaJuceComponentInspection.h"

#include "framework/gui/TaOglChildComponent.h"
#include "framework/processor/TaJuceString.h"

void dumpComponentTree(juce::Component* c, juce::Array<bool> depthFlags, bool isLast, juce::Point<int> parentOrigin,
                       juce::StringArray& lines)
{
    if (c == nullptr)
        return;

    juce::String prefix;
    // One column per ancestor level: a bar when that ancestor has later siblings, spaces
    // otherwise.
    for (bool bFlag : depthFlags)
        prefix << (bFlag ? "|    " : "     ");

    // A leading "!" flags a component that is visible but zero wide or high.
    juce::String line = (c->isVisible() && (c->getWidth() == 0 || c->getHeight() == 0)) ? "!" : " ";
    line << prefix;
    if (! depthFlags.isEmpty())
        line << (isLast ? "+-- " : "|-- ");

    line << (c->getName().isNotEmpty() ? c->getName() : juce::String("[no name]"));
    if (auto* child = dynamic_cast<TaOglChildComponent*>(c))
        line << "[" << child->getTypeName() << "]";
    if (! c->isVisible())
        line << "<invisible>";

    // Absolute position sums the positions down the tree: parent at (10,20), child at (5,5) gives
    // [15,25].
    const auto origin = parentOrigin + c->getPosition();
    line << " [" << origin.x << "," << origin.y << "]-[" << (origin.x + c->getWidth()) << ","
         << (origin.y + c->getHeight()) << "], local (" << c->getX() << "," << c->getY() << "," << c->getWidth()
         << "," << c->getHeight() << ")";
    lines.add(line);

    // Children see whether this component has later siblings; the array is copied per call, so
    // siblings do not share the added flag.
    depthFlags.add(! isLast);
    const int nChildren = c->getNumChildComponents();
    for (int i = 0; i < nChildren; ++i)
        dumpComponentTree(c->getChildComponent(i), depthFlags, i == nChildren - 1, origin, lines);
}

void dumpComponentTree(juce::Component* c, juce::Array<bool> depthFlags, bool isLast, juce::Point<int> parentOrigin)
{
    juce::StringArray lines;
    dumpComponentTree(c, std::move(depthFlags), isLast, parentOrigin, lines);
    for (const auto& line : lines)
        juce::Logger::outputDebugString(line);
}

juce::String getStringOfComponent(juce::Component* comp)
{
    if (comp == nullptr)
        return {};

    auto* child = dynamic_cast<TaOglChildComponent*>(comp);
    juce::String text = "  ";
    if (! comp->isVisible())
        text << "[hidden]";
    if (! comp->isEnabled())
        text << "[disabled]";
    if (comp->getName().isNotEmpty())
        text << comp->getName();
    else if (child != nullptr)
        text << "(" << child->getTypeName() << ")";
    if (child != nullptr && child->m_pEditor == nullptr)
        text << "[no editor]";

    // The address of the most-derived object, padded with zeros by TaJuceString::prependZeros.
    juce::String address = juce::String::toHexString((juce::pointer_sized_int) dynamic_cast<void*>(comp));
    TaJuceString::prependZeros<juce::int64>(address);
    text << " (0x" << address << ")";
    text << "Position: " << comp->getX() << ", " << comp->getY() << " Size: " << comp->getWidth() << ", "
         << comp->getHeight();
    return text;
}

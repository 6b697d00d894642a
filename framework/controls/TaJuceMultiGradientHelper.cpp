/*
 * Returns the colour at a position by blending linearly between the two stops around it. Beyond
 * the outer stops it holds the end colours.
 */
#include "framework/controls/TaJuceMultiGradientHelper.h"

juce::Colour TaJuceMultiGradientHelper::getColourAtPosition(float position) const
{
    if (m_colourStops.isEmpty())
        return juce::Colours::white;
    if (m_colourStops.size() == 1)
        return m_colourStops.getReference(0).colour;

    const float p = juce::jlimit(0.0f, 1.0f, position);
    const auto& first = m_colourStops.getReference(0);
    const auto& last = m_colourStops.getReference(m_colourStops.size() - 1);
    if (p < first.position)
        return first.colour;
    if (p > last.position)
        return last.colour;

    for (int i = 0; i < m_colourStops.size(); ++i)
    {
        const auto& stop = m_colourStops.getReference(i);
        // An exact hit returns the stop's own colour without blending.
        if (stop.position == p)
            return stop.colour;
        if (stop.position > p && i > 0)
        {
            const auto& previous = m_colourStops.getReference(i - 1);
            const float span = stop.position - previous.position;
            // Example: stops red at 0.2 and blue at 0.6, p = 0.5: the fraction is (0.5 - 0.2) /
            // 0.4 = 0.75 of the way toward blue.
            return previous.colour.interpolatedWith(stop.colour, span > 0.0f ? (p - previous.position) / span : 1.0f);
        }
    }
    // With ascending stops the loop always returns, so this is reached only when the stops are out
    // of order.
    return last.colour;
}

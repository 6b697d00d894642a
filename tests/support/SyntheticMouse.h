#pragma once

#include <JuceHeader.h>

// Mouse events made in-process for a component, for calling its handlers
// directly: no window is needed.
inline juce::MouseEvent syntheticMouseEvent(juce::Component& c, juce::Point<int> position,
                                            juce::ModifierKeys mods = {}, bool wasDragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(),
                            mods.withFlags(juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &c, &c, now, position.toFloat(), now, 1, wasDragged);
}

// A drag event at to for a press that started at from.
inline juce::MouseEvent syntheticDragEvent(juce::Component& c, juce::Point<int> from, juce::Point<int> to,
                                           juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), to.toFloat(),
                            mods.withFlags(juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &c, &c, now, from.toFloat(), now, 1, true);
}

// A click on the component's centre: mouseDown then mouseUp.
inline void syntheticClick(juce::Component& c, juce::ModifierKeys mods = {})
{
    const auto centre = c.getLocalBounds().getCentre();
    c.mouseDown(syntheticMouseEvent(c, centre, mods));
    c.mouseUp(syntheticMouseEvent(c, centre, mods));
}

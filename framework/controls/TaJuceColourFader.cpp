/*
 * Implements the fader as a start colour, a target, a fade start time and a fade length; the
 * colour shown is interpolated from the time elapsed on one process-wide clock. Reading the colour
 * also settles a finished fade by copying the target into the start, so later reads and isFading
 * see a settled colour. setColour restarts the fade from the colour shown at that moment, so a new
 * target never makes the colour jump.
 */
#include "framework/controls/TaJuceColourFader.h"

#include <atomic>

int TaJuceColourFader::globalFadeTimeMs = 100;

namespace
{
juce::int64 wallClockMs()
{
    return juce::Time::currentTimeMillis();
}

// The clock is an atomic function pointer, so a test can swap it while the render thread reads it
// without a data race.
std::atomic<TaJuceColourFader::Clock> s_clock { &wallClockMs };
}

void TaJuceColourFader::setClock(Clock clock)
{
    s_clock = clock != nullptr ? clock : &wallClockMs;
}

juce::int64 TaJuceColourFader::now()
{
    return s_clock.load()();
}

TaJuceColourFader::TaJuceColourFader(const juce::Colour& colour)
    : m_colTarget(colour), m_colStart(colour), m_nFadeMs(globalFadeTimeMs)
{
}

TaJuceColourFader::TaJuceColourFader(const TaJuceColourFader& other)
{
    *this = other;
}

TaJuceColourFader& TaJuceColourFader::operator=(const TaJuceColourFader& other)
{
    if (this == &other)
        return *this;
    // Reads the other fader under its own lock into locals, then takes this lock, so no thread
    // ever holds two fader locks at once.
    juce::Colour target, start;
    int fadeMs = 0;
    juce::int64 fadeStart = 0;
    {
        const juce::SpinLock::ScopedLockType sl(other.m_lock);
        target = other.m_colTarget;
        start = other.m_colStart;
        fadeMs = other.m_nFadeMs;
        fadeStart = other.m_nFadeStartMs;
    }
    const juce::SpinLock::ScopedLockType sl(m_lock);
    m_colTarget = target;
    m_colStart = start;
    m_nFadeMs = fadeMs;
    m_nFadeStartMs = fadeStart;
    return *this;
}

juce::Colour TaJuceColourFader::getColour()
{
    return getColour(now());
}

juce::Colour TaJuceColourFader::getColour(juce::int64 nowMs)
{
    const juce::SpinLock::ScopedLockType sl(m_lock);
    return getColourLocked(nowMs);
}

juce::Colour TaJuceColourFader::getTarget() const
{
    const juce::SpinLock::ScopedLockType sl(m_lock);
    return m_colTarget;
}

bool TaJuceColourFader::isFading() const
{
    return isFading(now());
}

bool TaJuceColourFader::isFading(juce::int64 nowMs) const
{
    const juce::SpinLock::ScopedLockType sl(m_lock);
    return m_colTarget != m_colStart && nowMs - m_nFadeStartMs < m_nFadeMs;
}

juce::Colour TaJuceColourFader::getColourLocked(juce::int64 nowMs)
{
    // Equal start and target means no fade is running, whatever the time.
    if (m_colTarget == m_colStart)
        return m_colTarget;
    const juce::int64 elapsed = nowMs - m_nFadeStartMs;
    if (elapsed < m_nFadeMs)
    {
        // For a 100 ms fade started at 1000, a read at 1025 gives t = 0.25, a quarter of the way.
        // The clamp keeps t at 0 if nowMs comes before the fade start.
        const float t = juce::jlimit(0.0f, 1.0f, (float) elapsed / (float) m_nFadeMs);
        return m_colStart.interpolatedWith(m_colTarget, t);
    }
    // Settling here is why getColour cannot be const.
    m_colStart = m_colTarget;
    return m_colTarget;
}

void TaJuceColourFader::setColour(const juce::Colour& colour, int fadeMs)
{
    setColour(colour, fadeMs, now());
}

void TaJuceColourFader::setColour(const juce::Colour& colour, int fadeMs, juce::int64 nowMs)
{
    const juce::SpinLock::ScopedLockType sl(m_lock);
    const auto shown = getColourLocked(nowMs);
    // With target red and a 100 ms fade started at 1000, asking for red with fadeMs 100 at 1050
    // leaves 50 ms, at most 100, so the running fade goes on unchanged.
    if (m_colTarget == colour && (shown == colour || m_nFadeStartMs + m_nFadeMs - nowMs <= fadeMs))
        return;
    m_colStart = shown;
    m_colTarget = colour;
    m_nFadeStartMs = nowMs;
    m_nFadeMs = fadeMs;
}

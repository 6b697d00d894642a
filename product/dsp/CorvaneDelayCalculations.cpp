/*
 * Measures, on a background thread, each enabled channel's lag and polarity against channel 0 of a
 * reference buffer, and keeps the last complete set of results in a process-wide array behind one
 * lock. run() finds the reference's first onset, then calls calculateAlignment for every channel,
 * which correlates stretches around that onset with GCC-PHAT and keeps the strongest plausible
 * match. Reference spectra are cached per run by start position. Results are published with one
 * replace() only when the run was not stopped, and convertAlignmentResultsToCorrections turns lags
 * into delays that line every found channel up with the latest one.
 */
#include "product/dsp/CorvaneDelayCalculations.h"

namespace
{
// Function-local statics, so the lock and the array are made on first use and the three accessors
// below share the same pair.
juce::CriticalSection& resultsLock()
{
    static juce::CriticalSection lock;
    return lock;
}

juce::Array<CorvaneResult>& alignmentResults()
{
    static juce::Array<CorvaneResult> results;
    return results;
}
}

juce::Array<CorvaneResult> CorvaneAlignmentResults::copy()
{
    const juce::ScopedLock lock(resultsLock());
    // The copy is taken under the lock, so a caller never sees a half-replaced array.
    return alignmentResults();
}

void CorvaneAlignmentResults::replace(juce::Array<CorvaneResult> results)
{
    const juce::ScopedLock lock(resultsLock());
    // Swapping brings the new results in without copying them; the old ones leave with the
    // by-value argument, which is destroyed only after the lock is released.
    alignmentResults().swapWith(results);
}

void CorvaneAlignmentResults::clear()
{
    const juce::ScopedLock lock(resultsLock());
    alignmentResults().clearQuick();
    // clearQuick keeps the storage; this gives it back.
    alignmentResults().minimiseStorageOverheads();
}

//==============================================================================
AlignmentCalculator::AlignmentCalculator() : juce::Thread("Alignment Calculations")
{
}

AlignmentCalculator::~AlignmentCalculator()
{
    // The owner stops the thread first; this is the last line of defence.
    stopThread(-1);
}

void AlignmentCalculator::run()
{
    const auto onsets = onsetDetector.detectOnsets(juce::AudioBuffer<float>(referenceAudio), 441);
    // With no onset found, the anchor falls back to the buffer's start.
    const int firstOnset = onsets.isEmpty() ? 0 : onsets.getFirst();

    // One cache for the whole run, so a channel whose start position matches an earlier one reuses
    // the reference transforms already made.
    ReferenceSpectra referenceSpectra;
    juce::Array<CorvaneResult> results;
    for (const auto& record : instanceAudio)
    {
        // A record whose group is outside 0..15, whose group is disabled, or which has no audio
        // channels is skipped and gets no result.
        const bool enabled = record.groupID >= 0 && record.groupID < kNumGroups && groupEnabled[record.groupID];
        if (! enabled || record.audio.getNumChannels() == 0)
            continue;

        const int numChannels = record.audio.getNumChannels();
        for (int ch = 0; ch < numChannels; ++ch)
        {
            // Checked before each channel, so a cancel or restart costs at most the channel in
            // progress.
            if (shouldStop())
                return;

            const auto r = calculateAlignment(record.audio, ch, referenceAudio, firstOnset, referenceSpectra);
            CorvaneResult result;
            result.delay = r.lag;
            result.inverted = r.inverted;
            result.peak = r.peak;
            result.processor = record.processor;
            // The magnitude is compared, so a negative peak also counts as found.
            result.correlationFound = std::abs(r.peak) >= correlationThreshold;
            // Mono gives 0; in a record with more channels, channel 0 gives 1, channel 1 gives 2
            // and any further channel gives 0.
            result.channelCode = numChannels == 1 ? 0 : (ch == 0 ? 1 : (ch == 1 ? 2 : 0));
            results.add(result);
        }
    }

    // A stopped run publishes nothing, so the previous results stay in place.
    if (! shouldStop())
        CorvaneAlignmentResults::replace(std::move(results));
}

GccPhatResult AlignmentCalculator::calculateAlignment(const juce::AudioBuffer<float>& inst, int channel,
                                                      const juce::AudioBuffer<float>& ref, int firstOnset)
{
    // A fresh cache for this single call, so nothing is shared with a run.
    ReferenceSpectra referenceSpectra;
    return calculateAlignment(inst, channel, ref, firstOnset, referenceSpectra);
}

const GCCPHATAlgorithm::Spectrum* AlignmentCalculator::referenceSpectrumAt(const float* refData, int position,
                                                                         ReferenceSpectra& referenceSpectra)
{
    // operator[] inserts an empty pointer for a new position, which marks that position as not yet
    // transformed.
    auto& spectrum = referenceSpectra.byPosition[position];
    if (spectrum == nullptr)
    {
        spectrum = gccPhat.makeSpectrum();
        if (! gccPhat.transformFirst(refData + position, *spectrum))
            spectrum = gccPhat.makeSpectrum();   // a zero spectrum correlates as nothing
    }
    return spectrum.get();
}

// The correlations of one channel share their stretches: the reference at
// the start position and the channel at it take part in every pair, so each
// stretch is transformed once and the pairs correlate the stored spectra.
GccPhatResult AlignmentCalculator::calculateAlignment(const juce::AudioBuffer<float>& inst, int channel,
                                                      const juce::AudioBuffer<float>& ref, int firstOnset,
                                                      ReferenceSpectra& referenceSpectra)
{
    // For example, M = 32768 gives h = 16384, q = 8192, step = 2048 and reach = 6144.
    const int M = gccPhat.getFFTSize();
    const int h = M / 2;
    const int q = M / 4;
    const int step = M / 16;
    const int reach = q - step;

    if (inst.getNumSamples() < h || ref.getNumSamples() <= h || channel < 0 || channel >= inst.getNumChannels()
        || ref.getNumChannels() < 1)
        return {};

    // Both stretches must hold a whole window from every position used.
    const int last = juce::jmin(ref.getNumSamples(), inst.getNumSamples()) - h - 1;
    if (last < 0)
        return {};

    // The anchor is a quarter transform before the first onset, held to 0..last. With M = 32768
    // and firstOnset 20000, start is 11808, begin is 5664 and end is 17952, so positions 5664,
    // 7712 … 17952 are tried. Because begin lies three steps before start, start falls on that
    // grid and is skipped, unless begin was clamped to 0.
    const int start = juce::jlimit(0, last, firstOnset - q);
    const int end = juce::jmin(start + reach, last);
    const int begin = juce::jmax(start - reach, 0);

    const float* refData = ref.getReadPointer(0);
    const float* instData = inst.getReadPointer(channel);

    auto instAtStart = gccPhat.makeSpectrum();
    auto instAtPos = gccPhat.makeSpectrum();
    if (! gccPhat.transformSecond(instData + start, *instAtStart))
        return {};
    const auto* refAtStart = referenceSpectrumAt(refData, start, referenceSpectra);

    // The pair with both stretches at start is the baseline that every other candidate must beat
    // in magnitude.
    GccPhatResult best = gccPhat.correlate(*refAtStart, *instAtStart);

    for (int pos = begin; pos <= end; pos += step)
    {
        if (pos == start)
            continue;
        // On an exit request the best match so far is returned; run() then publishes nothing.
        if (threadShouldExit())
            break;

        GccPhatResult r;
        if (gccPhat.transformSecond(instData + pos, *instAtPos))
            r = gccPhat.correlate(*refAtStart, *instAtPos);
        // The instance is moved by pos - start. A candidate counts only when its own lag is within
        // one step, its peak reaches the threshold and its magnitude beats the best. The offset is
        // then added back: pos 13856, start 11808 and r.lag -100 give 1948.
        if (std::abs(r.lag) <= step && r.peak >= correlationThreshold && std::abs(r.peak) > std::abs(best.peak))
            best = { r.lag + (pos - start), r.inverted, r.peak };

        // The mirror case, with the reference moved instead, so the offset enters with the
        // opposite sign.
        r = gccPhat.correlate(*referenceSpectrumAt(refData, pos, referenceSpectra), *instAtStart);
        if (std::abs(r.lag) <= step && r.peak >= correlationThreshold && std::abs(r.peak) > std::abs(best.peak))
            best = { r.lag + (start - pos), r.inverted, r.peak };
    }
    return best;
}

juce::Array<CorvaneResult> AlignmentCalculator::convertAlignmentResultsToCorrections(
    const juce::Array<CorvaneResult>& results)
{
    // Starting at 0 keeps every correction at 0 or above, even when every found lag is negative.
    int maxDelay = 0;
    for (const auto& r : results)
        if (r.correlationFound)
            maxDelay = juce::jmax(maxDelay, r.delay);

    juce::Array<CorvaneResult> corrections;
    for (auto r : results)
    {
        if (r.correlationFound)
        {
            // The latest found channel gets 0 and the others are delayed up to it: lags 120, 40
            // and -10 give 0, 80 and 130.
            r.delay = maxDelay - r.delay;
        }
        else
        {
            // A channel without a match is neither delayed nor inverted; the output keeps the
            // input's order and count.
            r.delay = 0;
            r.inverted = false;
        }
        corrections.add(r);
    }
    return corrections;
}

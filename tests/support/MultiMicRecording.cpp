/*
 * Builds the recording in memory. One drum source is generated once, and each related track reads
 * it shifted by its lag; each unrelated track gets its own pad source instead. Every track then
 * passes through its own sparse room, its gain and polarity, a scale-down if it would pass the
 * safety peak, and added noise. Every random choice comes from juce::Random seeded from
 * Options::seed and the track index, so the samples are reproducible. writeWavFiles and makeStereo
 * only read the finished buffers.
 */
#include "support/MultiMicRecording.h"

#include <cmath>

namespace
{
// Ceiling for signal plus noise on every track, kept below full scale.
constexpr float kSafePeak = 0.95f;

// A sparse room response: the direct sound, then a few hundred reflections
// from 5 ms on whose level decays by 1/e every 40 ms.
struct Reflection
{
    int position;
    float amount;
};

std::vector<Reflection> makeRoom(double sampleRate, juce::Random& random)
{
    std::vector<Reflection> room;
    // At 48 kHz the reflections fall between sample 240 (5 ms) and 7200 (150 ms), and the decay
    // constant is 1920 samples.
    const int first = (int) (0.005 * sampleRate);
    const int last = (int) (0.15 * sampleRate);
    const double decay = 0.04 * sampleRate;
    for (int k = 0; k < 300; ++k)
    {
        const int position = first + random.nextInt(last - first);
        const float sign = random.nextBool() ? 1.0f : -1.0f;
        // Each level is 0.06 times a random factor from 0.3 to 1, times the decay; at 48 kHz a
        // reflection at sample 240 keeps exp(-0.125), about 0.88, of that.
        const float amount = 0.06f * (0.3f + 0.7f * random.nextFloat()) * (float) std::exp(-position / decay);
        room.push_back({ position, sign * amount });
    }
    return room;
}
}

std::vector<MultiMicRecording::Track> MultiMicRecording::standardTracks()
{
    return {
        { "overhead", 0, 0.8f, false, true },
        { "snare-bottom", 300, 0.5f, true, true },
        { "kick", -1200, 0.9f, false, true },
        { "room", 7000, 0.3f, false, true },
        { "percussion", 0, 0.6f, false, false },
    };
}

std::vector<MultiMicRecording::Track> MultiMicRecording::manyTracks(int n)
{
    // The lags repeat after 16 tracks, so track 17 again has lag 0.
    static const int lags[] = { 0, 300, -1200, 7000, 2500, -600, 4100, 5800, -1500, 1000, 3300, 6400, 150, -900, 4800, 2000 };
    std::vector<Track> tracks;
    for (int i = 0; i < n; ++i)
    {
        Track t;
        t.name = "mic-" + juce::String(i + 1).paddedLeft('0', 2);
        t.lag = lags[i % (int) std::size(lags)];
        // The gain cycles over eight steps from 1.0 down to 0.44 at i = 7; inverted tracks are
        // indices 2, 5, 8 and so on.
        t.gain = 1.0f - 0.08f * (float) (i % 8);
        t.inverted = i % 3 == 2;
        tracks.push_back(t);
    }
    return tracks;
}

std::vector<float> MultiMicRecording::makeDrumSource(int numSamples, double sampleRate, juce::int64 seed)
{
    // A negative count gives an empty vector rather than a huge size_t.
    std::vector<float> source((size_t) juce::jmax(0, numSamples), 0.0f);
    juce::Random random(seed);
    const int hitLength = (int) (0.2 * sampleRate);

    for (int start = 0; start < numSamples;)
    {
        const float amplitude = 0.25f + 0.2f * random.nextFloat();
        const double noiseDecay = (0.008 + 0.03 * random.nextDouble()) * sampleRate;
        const double bodyDecay = (0.04 + 0.04 * random.nextDouble()) * sampleRate;
        const double bodyFrequency = 50.0 + 90.0 * random.nextDouble();
        const float bodyShare = random.nextFloat();

        // Hits are 0.2 s long and are clipped at the buffer end.
        for (int i = 0; i < hitLength && start + i < numSamples; ++i)
        {
            // Full level on the first sample: the attack is a step.
            const float noise = (2.0f * random.nextFloat() - 1.0f) * (float) std::exp(-i / noiseDecay);
            const float body = bodyShare * (float) (std::cos(2.0 * M_PI * bodyFrequency * i / sampleRate)
                                                    * std::exp(-i / bodyDecay));
            source[(size_t) (start + i)] += amplitude * (noise + body);
        }

        // The next hit starts 0.18 to 0.45 s after this one, so hits can overlap; the += above
        // sums them.
        start += (int) ((0.18 + 0.27 * random.nextDouble()) * sampleRate);
    }

    // Hi-hat ticks in between: short bright bursts about ten times a second.
    const int tickLength = (int) (0.03 * sampleRate);
    for (int start = (int) (0.05 * sampleRate); start < numSamples;)
    {
        const float amplitude = 0.06f + 0.08f * random.nextFloat();
        const double decay = (0.002 + 0.004 * random.nextDouble()) * sampleRate;
        float previous = 0.0f;
        for (int i = 0; i < tickLength && start + i < numSamples; ++i)
        {
            const float white = 2.0f * random.nextFloat() - 1.0f;
            // The difference of two noise samples tilts the burst toward high frequencies.
            source[(size_t) (start + i)] += amplitude * (white - previous) * (float) std::exp(-i / decay);
            previous = white;
        }
        start += (int) ((0.08 + 0.06 * random.nextDouble()) * sampleRate);
    }
    return source;
}

std::vector<float> MultiMicRecording::makePadSource(int numSamples, double sampleRate, juce::int64 seed)
{
    std::vector<float> source((size_t) juce::jmax(0, numSamples), 0.0f);
    juce::Random random(seed);
    // The swell rate lies between 2 and 5 Hz.
    const double tremolo = 2.0 + 3.0 * random.nextDouble();
    float low = 0.0f;
    for (int i = 0; i < numSamples; ++i)
    {
        // Darkened noise that swells and fades a few times a second.
        low += 0.2f * ((2.0f * random.nextFloat() - 1.0f) - low);
        const float swell = 0.65f + 0.35f * (float) std::sin(2.0 * M_PI * tremolo * i / sampleRate);
        // The swell runs from 0.3 to 1.0, so the output stays within ±0.5.
        source[(size_t) i] = 0.5f * swell * low;
    }
    return source;
}

MultiMicRecording::MultiMicRecording(std::vector<Track> tracks, const Options& options)
    : m_tracks(std::move(tracks)), m_options(options)
{
    const int n = juce::jmax(0, m_options.numSamples);
    // earliest is the most negative related lag, never above 0.
    int earliest = 0;
    for (const auto& t : m_tracks)
        if (t.related)
            earliest = juce::jmin(earliest, t.lag);

    // The shared source runs from its own sample 0; a track with a negative
    // lag starts reading it that many samples in.
    const int lead = -earliest;
    // With the standard tracks earliest is -1200, so the shared source gets n + 1200 samples and
    // the kick track reads from its sample 1200 on.
    const auto shared = makeDrumSource(n + lead, m_options.sampleRate, m_options.seed);

    for (size_t t = 0; t < m_tracks.size(); ++t)
    {
        const auto& spec = m_tracks[t];
        // One generator per track for its room and its noise, seeded from the seed and the track
        // index so tracks differ yet repeat run to run.
        juce::Random random(m_options.seed * 1000 + (juce::int64) t + 17);

        std::vector<float> own;
        if (! spec.related)
            own = makePadSource(n, m_options.sampleRate, m_options.seed * 7919 + (juce::int64) t + 1);

        std::vector<float> direct((size_t) n, 0.0f);
        for (int i = 0; i < n; ++i)
        {
            if (spec.related)
            {
                // A track at lag 7000 reads before the source start for its first 7000 samples,
                // which stay silent.
                const int s = i - spec.lag;
                if (s >= 0 && s < (int) shared.size())
                    direct[(size_t) i] = shared[(size_t) s];
            }
            else
            {
                direct[(size_t) i] = own[(size_t) i];
            }
        }

        // Reflections are taken from the dry copy, not from wet, so they never feed back on each
        // other.
        std::vector<float> wet = direct;
        if (m_options.reverb)
            for (const auto& r : makeRoom(m_options.sampleRate, random))
                for (int i = r.position; i < n; ++i)
                    wet[(size_t) i] += r.amount * direct[(size_t) (i - r.position)];

        float gain = spec.gain * (spec.inverted ? -1.0f : 1.0f);
        juce::AudioBuffer<float> audio(1, n);
        float* out = audio.getWritePointer(0);
        for (int i = 0; i < n; ++i)
            out[i] = gain * wet[(size_t) i];

        // Keep every sample inside full scale so 24-bit files hold it exactly as made.
        const float peak = audio.getMagnitude(0, 0, n) + m_options.noiseLevel;
        if (peak > kSafePeak)
        {
            const float scale = kSafePeak / peak;
            audio.applyGain(scale);
            // The applied gain follows the scaling, so getAppliedGain reports the factor the
            // source really got.
            gain *= scale;
        }

        // Noise comes after the scaling; its level was counted in the peak above, so the total
        // stays within kSafePeak.
        if (m_options.noiseLevel > 0.0f)
            for (int i = 0; i < n; ++i)
                out[i] += m_options.noiseLevel * (2.0f * random.nextFloat() - 1.0f);

        m_audio.push_back(std::move(audio));
        m_appliedGain.push_back(gain);
    }
}

int MultiMicRecording::getExpectedCorrection(int t) const
{
    const auto& spec = getTrack(t);
    if (! spec.related)
        return 0;
    int latest = 0;
    for (const auto& other : m_tracks)
        if (other.related)
            latest = juce::jmax(latest, other.lag);
    // With the standard tracks the latest related lag is 7000, so the kick at -1200 needs 8200 and
    // the inverted track at 300 needs 6700.
    return latest - spec.lag;
}

juce::AudioBuffer<float> MultiMicRecording::makeStereo(int left, int right) const
{
    juce::AudioBuffer<float> stereo(2, getNumSamples());
    stereo.copyFrom(0, 0, getAudio(left), 0, 0, getNumSamples());
    stereo.copyFrom(1, 0, getAudio(right), 0, 0, getNumSamples());
    return stereo;
}

bool MultiMicRecording::writeWavFiles(const juce::File& folder) const
{
    // createDirectory also succeeds when the folder already exists.
    if (! folder.createDirectory())
        return false;

    juce::WavAudioFormat wav;
    for (int t = 0; t < getNumTracks(); ++t)
    {
        const auto file = folder.getChildFile(getTrack(t).name + ".wav");
        // An old file is removed first, so the new stream writes into an empty file.
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream>(file);
        if (! stream->openedOk())
            return false;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream.get(), getSampleRate(), 1, 24, {}, 0));
        if (writer == nullptr)
            return false;
        // Once createWriterFor has succeeded the writer deletes the stream; releasing it here
        // keeps it from being deleted twice.
        stream.release(); // the writer owns it now
        if (! writer->writeFromAudioSampleBuffer(getAudio(t), 0, getNumSamples()))
            return false;
    }
    return true;
}

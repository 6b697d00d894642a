/*
 * Aligns audio files by running one plug-in instance per file in an in-process session and
 * reports, for every channel, the delay, polarity and correlation the plug-in settled on. `run`
 * parses the arguments, then `openInputs` validates every file and `checkOutputs` vets the
 * `--write` folder, all before any audio is processed. Up to five seconds of each file is fed to
 * the session, Align is pressed on the first instance, and the files are played until the results
 * arrive. The per-channel `Row`s are printed as a table or as JSON. With `--write`, each whole
 * file is then rendered through its aligned instance, padded by the largest delay.
 */
#include "tools/corvane-align/CorvaneAlignTool.h"

#include "product/CorvaneProcessor.h"
#include "product/dsp/CorvaneDelayCalculations.h"
#include "support/InProcessSession.h"
#include "tools/corvane-align/CorvaneAudioFileCompleteness.h"

#include <vector>

namespace
{
// One size serves both the session's block size and the chunk size used when rendering, so every
// `processInstance` call gets at most this many samples.
constexpr int kBlockSize = 512;

// One per path, in the order given; index 0 is the reference, and its sample rate binds all the
// others.
struct Input
{
    juce::String given;                              // the argument as typed
    juce::File file;
    std::unique_ptr<juce::AudioFormatReader> reader;
    int numChannels = 0;
    juce::int64 length = 0;
};

// One per channel of each input; `input` indexes the `inputs` vector and `delay` is in samples.
struct Row
{
    int input = 0;
    int channel = -1;     // -1: the file is mono
    int delay = 0;
    bool inverted = false;
    bool correlated = false;
};

// The default code is `kExitOk`, so `{}` means success.
struct Failure
{
    int code = CorvaneAlignTool::kExitOk;
    juce::String message;
    bool failed() const { return code != CorvaneAlignTool::kExitOk; }
};

Failure badInput(const juce::String& message)
{
    return { CorvaneAlignTool::kExitBadInput, message };
}

// For example, 72000 samples at 48000 Hz gives "1.500 s (72000 samples)". `openInputs` rejects a
// rate of zero or less before calling this, which keeps the division safe.
juce::String describeLength(juce::int64 samples, double rate)
{
    return juce::String((double) samples / rate, 3) + " s (" + juce::String(samples) + " samples)";
}

// Relative paths are taken from the current working directory.
juce::File resolve(const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

// Stops at the first bad file, so on failure `inputs` keeps only the files before it. The checks
// run in order: existence, size, decodability, channel count, sample rate, completeness, length,
// then agreement with the reference rate.
Failure openInputs(const juce::StringArray& paths, std::vector<Input>& inputs)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& path : paths)
    {
        Input in;
        in.given = path;
        in.file = resolve(path);
        if (! in.file.existsAsFile())
            return badInput("cannot read '" + path + "': no such file");
        // Tested before a reader is made, so a zero-byte file gets its own message instead of the
        // "not a WAV…" one.
        if (in.file.getSize() == 0)
            return badInput("'" + path + "' is empty");
        in.reader.reset(formats.createReaderFor(in.file));
        if (in.reader == nullptr)
            return badInput("cannot read '" + path + "': not a WAV, AIFF, FLAC or Ogg Vorbis file");
        in.numChannels = (int) in.reader->numChannels;
        in.length = in.reader->lengthInSamples;
        if (in.numChannels != 1 && in.numChannels != 2)
            return badInput("'" + path + "' has " + juce::String(in.numChannels)
                            + " channels; every file must be mono or stereo");
        if (in.reader->sampleRate <= 0.0)
            return badInput("'" + path + "' has no sample rate");
        // Read as it is, a cut file would be aligned as if its missing end were silence.
        const auto measured = CorvaneAudioFileCompleteness::measure(in.file, *in.reader);
        if (! measured.complete)
        {
            const auto rate = in.reader->sampleRate;
            // A negative promise means the format states no length (Ogg Vorbis), so only the
            // amount held can be reported.
            if (measured.samplesPromised < 0)
                return badInput("'" + path + "' ends early: its stream stops after "
                                + describeLength(measured.samplesHeld, rate) + " without reaching its end");
            return badInput("'" + path + "' ends early: it holds " + describeLength(measured.samplesHeld, rate)
                            + " of the " + describeLength(measured.samplesPromised, rate) + " its header promises");
        }
        if (in.length <= 0)
            return badInput("'" + path + "' holds no audio");
        // The rates must match exactly; 44100 against 48000 stops here, because all instances
        // share one session rate.
        if (! inputs.empty() && in.reader->sampleRate != inputs.front().reader->sampleRate)
            return badInput("'" + path + "' is at " + juce::String(in.reader->sampleRate) + " Hz but the reference '"
                            + inputs.front().given + "' is at " + juce::String(inputs.front().reader->sampleRate)
                            + " Hz; convert the files to one rate first");
        inputs.push_back(std::move(in));
    }
    return {};
}

// Only the stem is kept, so "kick.flac" and "kick.aiff" both map to "kick.wav"; `checkOutputs`
// catches that clash.
juce::File outputFileFor(const juce::File& folder, const Input& in)
{
    return folder.getChildFile(in.file.getFileNameWithoutExtension() + ".wav");
}

// Nothing is written over an input, and no two outputs share a name.
Failure checkOutputs(const juce::File& folder, const std::vector<Input>& inputs)
{
    // The folder need not exist yet; `run` creates it only after the results are printed.
    if (folder.existsAsFile())
        return badInput("--write: '" + folder.getFullPathName() + "' is a file, not a folder");

    juce::Array<juce::File> targets;
    for (const auto& in : inputs)
    {
        const auto target = outputFileFor(folder, in);
        // For example, writing into the folder that holds the input "kick.wav" would overwrite it,
        // so this is refused.
        for (const auto& other : inputs)
            if (target == other.file)
                return badInput("--write: '" + target.getFullPathName() + "' would replace the input '" + other.given
                                + "'; choose another folder");
        if (targets.contains(target))
            return badInput("--write: two inputs would both be written as '" + target.getFullPathName() + "'");
        targets.add(target);
    }
    return {};
}

// Channel -1 gives the bare file name, 0 adds " [L]", and any other channel adds " [R]".
juce::String trackLabel(const Input& in, int channel)
{
    const auto name = in.file.getFileName();
    if (channel < 0)
        return name;
    return name + (channel == 0 ? " [L]" : " [R]");
}

// 48000.0 becomes the integer 48000, so the JSON shows no fraction; a rate such as 44100.5 stays a
// double.
juce::var sampleRateValue(double rate)
{
    if (rate == std::floor(rate))
        return (int) rate;
    return rate;
}

void printTable(std::ostream& out, const std::vector<Input>& inputs, const std::vector<Row>& rows, double rate)
{
    // The column is as wide as the longest label, never narrower than "track", with two spaces of
    // gap added below.
    int width = (int) juce::String("track").length();
    for (const auto& row : rows)
        width = juce::jmax(width, trackLabel(inputs[(size_t) row.input], row.channel).length());

    // For a stereo reference, the reference is its left channel.
    out << "reference: " << trackLabel(inputs.front(), inputs.front().numChannels == 2 ? 0 : -1) << ", "
        << juce::String(rate).toStdString() << " Hz\n\n";
    out << juce::String("track").paddedRight(' ', width + 2) << "delay (samples)  delay (ms)  polarity  correlated\n";
    for (const auto& row : rows)
    {
        // For example, a delay of 96 samples at 48000 Hz gives "2.000" ms.
        const auto ms = juce::String(1000.0 * row.delay / rate, 3);
        out << trackLabel(inputs[(size_t) row.input], row.channel).paddedRight(' ', width + 2)
            << juce::String(row.delay).paddedLeft(' ', 15) << "  " << ms.paddedLeft(' ', 10) << "  "
            << juce::String(row.inverted ? "inverted" : "normal").paddedRight(' ', 8) << "  "
            << (row.correlated ? "yes" : "no") << "\n";
    }
}

void printJson(std::ostream& out, const std::vector<Input>& inputs, const std::vector<Row>& rows, double rate)
{
    juce::Array<juce::var> tracks;
    for (const auto& row : rows)
    {
        // Each object is owned by the reference-counted `var` it is wrapped in. "file" is the path
        // as typed, and "channel" is null for a mono file.
        auto* track = new juce::DynamicObject();
        track->setProperty("file", inputs[(size_t) row.input].given);
        track->setProperty("channel", row.channel < 0 ? juce::var() : juce::var(row.channel));
        track->setProperty("delay_samples", row.delay);
        track->setProperty("inverted", row.inverted);
        track->setProperty("correlated", row.correlated);
        tracks.add(juce::var(track));
    }

    auto* root = new juce::DynamicObject();
    root->setProperty("sample_rate", sampleRateValue(rate));
    root->setProperty("tracks", tracks);
    out << juce::JSON::toString(juce::var(root), true).toStdString() << "\n";
}

// Renders one input through its aligned instance: first enough silence for
// the crossfade to end and the delay line to hold nothing of the capture,
// then the whole file, then `tail` samples more so nothing is cut off.
// Plays the audio thread of the instance it renders through.
bool renderCorrected(InProcessSession& session, int instance, Input& in, const juce::File& target, int tail,
                     int largestDelay)
{
    juce::AudioBuffer<float> block(in.numChannels, kBlockSize);
    // One second of silence plus the largest delay, rounded up to whole blocks. At 48000 Hz with a
    // delay of 96, that is 48096 samples, so 94 blocks run.
    const int flush = (int) session.getSampleRate() + largestDelay;
    for (int done = 0; done < flush; done += kBlockSize)
    {
        block.clear();
        session.processInstance(instance, block);
    }

    // A float input is written at 32 bits, and 16-, 24- and 32-bit inputs keep their depth; any
    // other depth, such as 8 or 20, is written at 24.
    int bits = in.reader->usesFloatingPointData ? 32 : (int) in.reader->bitsPerSample;
    if (bits != 16 && bits != 24 && bits != 32)
        bits = 24;

    // Written beside the target and moved into place only when complete.
    juce::TemporaryFile temporary(target);
    {
        auto stream = std::make_unique<juce::FileOutputStream>(temporary.getFile());
        if (! stream->openedOk())
            return false;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream.get(), in.reader->sampleRate, (unsigned int) in.numChannels, bits, {}, 0));
        if (writer == nullptr)
            return false;
        // Released only once the writer exists, so if `createWriterFor` fails, the `unique_ptr`
        // still deletes the stream.
        stream.release(); // owned by the writer now

        // The tail lets the most-delayed channel's last samples leave the delay line. For example,
        // a length of 1000 with a tail of 96 gives blocks of 512, 488 and 96.
        const juce::int64 total = in.length + tail;
        for (juce::int64 position = 0; position < total; position += kBlockSize)
        {
            const int n = (int) juce::jmin((juce::int64) kBlockSize, total - position);
            block.setSize(in.numChannels, n, false, false, true);
            block.clear();
            // Only the part still inside the file is read; the tail blocks stay silent and only
            // flush the instance.
            if (position < in.length)
                in.reader->read(&block, 0, (int) juce::jmin((juce::int64) n, in.length - position), position, true, true);
            session.processInstance(instance, block);
            if (! writer->writeFromAudioSampleBuffer(block, 0, n))
                return false;
        }
    }
    // The writer is destroyed at the end of the block above, finishing the file before it replaces
    // the target.
    return temporary.overwriteTargetFileWithTemporary();
}
}

juce::String CorvaneAlignTool::getUsage()
{
    return "usage: corvane-align [--json] [--write DIR] REFERENCE [FILE...]\n"
           "\n"
           "Aligns the tracks of a multi-microphone recording with the Corvane plug-in:\n"
           "one instance per file (mono or stereo, one sample rate), the first file's\n"
           "first channel is the reference. Prints per channel the delay that lines it\n"
           "up with the latest channel, its polarity and whether it correlates.\n"
           "\n"
           "  --json       print one JSON object instead of the table\n"
           "  --write DIR  also write the corrected files as WAV into DIR\n";
}

int CorvaneAlignTool::run(const juce::StringArray& args, std::ostream& out, std::ostream& err)
{
    // Prints the message with the tool's prefix and returns the failure's code, so every error
    // path reads `return fail(...)`.
    auto fail = [&err](const Failure& f) {
        err << "corvane-align: " << f.message.toStdString() << "\n";
        return f.code;
    };

    bool json = false;
    bool write = false;
    juce::File writeFolder;
    juce::StringArray paths;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& a = args[i];
        // Help wins even after other arguments, and it exits before any file is checked.
        if (a == "--help" || a == "-h")
        {
            out << getUsage().toStdString();
            return kExitOk;
        }
        if (a == "--json")
            json = true;
        else if (a == "--write")
        {
            if (i + 1 >= args.size())
                return fail(badInput("--write needs a folder\n" + getUsage()));
            write = true;
            // The `++i` consumes the next argument as the folder, even if it starts with "-".
            writeFolder = resolve(args[++i]);
        }
        else if (a.startsWith("-") && a.length() > 1)
            return fail(badInput("unknown option '" + a + "'\n" + getUsage()));
        else
            paths.add(a);
    }
    if (paths.isEmpty())
        return fail(badInput("no input files\n" + getUsage()));

    std::vector<Input> inputs;
    if (const auto f = openInputs(paths, inputs); f.failed())
        return fail(f);
    if (write)
        if (const auto f = checkOutputs(writeFolder, inputs); f.failed())
            return fail(f);

    const double rate = inputs.front().reader->sampleRate;
    // The rate is truncated before multiplying; 44100 Hz gives a capture of 220500 samples.
    const int capture = (int) rate * 5;
    InProcessSession session(rate, kBlockSize);

    // The plug-in hears at most its capture length, so only that much is read here.
    juce::int64 longest = 0;
    for (auto& in : inputs)
    {
        const int n = (int) juce::jmin(in.length, (juce::int64) capture);
        juce::AudioBuffer<float> track(in.numChannels, n);
        in.reader->read(&track, 0, n, 0, true, true);
        session.addInstance(track);
        longest = juce::jmax(longest, (juce::int64) n);
    }

    // Starts the capture for group 0. If every file is shorter than the capture, the capture is
    // still running after play, and the second press ends it.
    session.pressAlign(0);
    session.play((int) longest);
    // Files shorter than the capture end it when they end.
    if (session.isGroupCapturing(0))
        session.pressAlign(0);
    // Waits up to 120 seconds; past that the run exits with `kExitFailed` and prints nothing on
    // `out`.
    if (! session.waitForResults(120.0))
        return fail({ kExitFailed, "the calculation did not finish" });

    const auto results = CorvaneAlignmentResults::copy();
    std::vector<Row> rows;
    int largestDelay = 0;
    for (int i = 0; i < (int) inputs.size(); ++i)
    {
        for (int c = 0; c < inputs[(size_t) i].numChannels; ++c)
        {
            Row row;
            row.input = i;
            row.channel = inputs[(size_t) i].numChannels == 1 ? -1 : c;
            row.delay = session.getDelaySamples(i, c);
            row.inverted = session.isInverted(i, c);
            // `correlated` stays false when no result matches this instance and channel; when
            // several match, the last one wins.
            for (const auto& r : results)
                if (r.processor == &session.getProcessor(i) && r.getChannelIdx() == c)
                    row.correlated = r.correlationFound;
            // `largestDelay` starts at 0, so it never goes negative. It is needed for rendering,
            // which is why all rows are built first.
            largestDelay = juce::jmax(largestDelay, row.delay);
            rows.push_back(row);
        }
    }

    if (json)
        printJson(out, inputs, rows, rate);
    else
        printTable(out, inputs, rows, rate);

    if (write)
    {
        if (! writeFolder.createDirectory())
            return fail({ kExitFailed, "cannot create the folder '" + writeFolder.getFullPathName() + "'" });
        for (int i = 0; i < (int) inputs.size(); ++i)
        {
            const auto target = outputFileFor(writeFolder, inputs[(size_t) i]);
            // The largest delay serves both as the tail length and as part of the flush length.
            if (! renderCorrected(session, i, inputs[(size_t) i], target, largestDelay, largestDelay))
                return fail({ kExitFailed, "cannot write '" + target.getFullPathName() + "'" });
        }
        // With `--json`, `out` keeps only the single JSON object.
        if (! json)
            out << "\nwrote " << inputs.size() << " corrected file" << (inputs.size() == 1 ? "" : "s") << " to "
                << writeFolder.getFullPathName().toStdString() << "\n";
    }
    return kExitOk;
}

// The command-line aligner and the recording generator, run as a user runs
// them: as child processes on files, with HOME pointing at a fresh folder.

#include "support/MultiMicRecording.h"
#include "support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// What a tool run left behind. exitCode stays -1 when the process could not start or had not
// finished within run's timeout.
struct Result
{
    int exitCode = -1;
    juce::String output;
};

// One track of the standard recording as the aligner must report it.
struct ExpectedTrack
{
    const char* file;
    // The lag in samples the aligner must report for the file; WritesCorrectedFilesAndNothingElse
    // also checks that each written file is shifted by exactly this amount.
    int delay;
    bool inverted;
    bool correlated;
};

// Order matters: standardPaths passes the files in this order, and the JSON test compares the n-th
// reported track with the n-th entry. Kick's 8200 is the largest delay, which is how much every
// written file grows.
const ExpectedTrack kStandard[] {
    { "overhead.wav", 7000, false, true },
    { "snare-bottom.wav", 6700, true, true },
    { "kick.wav", 8200, false, true },
    { "room.wav", 0, false, true },
    { "percussion.wav", 0, false, false },
};

struct CorvaneAlignToolTest : ::testing::Test
{
    TemporaryHome home;
    // Initialised after home, in member order, so the work folder lies inside the temporary home.
    juce::File work = home.getFolder().getChildFile("work");

    // ASSERT in SetUp stops the test before its body runs when the folder cannot be made.
    void SetUp() override { ASSERT_TRUE(work.createDirectory()); }

    // Runs a tool; `streams` picks what is read back (the rest is dropped).
    static Result run(const char* tool, const juce::StringArray& args,
                      int streams = juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr)
    {
        juce::StringArray command { tool };
        command.addArray(args);
        juce::ChildProcess process;
        Result result;
        // A process that cannot start returns exitCode -1 and empty output.
        if (! process.start(command, streams))
            return result;
        // The output is read before waiting, and when both streams are asked for they arrive
        // together in this one text.
        result.output = process.readAllProcessOutput();
        // Two minutes; a child still running after that leaves exitCode at -1.
        if (process.waitForProcessToFinish(120000))
            result.exitCode = (int) process.getExitCode();
        return result;
    }

    juce::File makeStandardRecording()
    {
        const auto folder = work.getChildFile("rec");
        // The generator takes the output folder as its one argument; a failed run is reported, but
        // the folder is returned anyway so the test goes on.
        const auto made = run(CORVANE_MAKE_RECORDING_TOOL, { folder.getFullPathName() });
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return folder;
    }

    // first is taken by value, so the caller's list stays unchanged; the tests use it to put
    // options before the paths.
    static juce::StringArray concat(juce::StringArray first, const juce::StringArray& rest)
    {
        first.addArray(rest);
        return first;
    }

    static juce::StringArray standardPaths(const juce::File& folder)
    {
        juce::StringArray paths;
        for (const auto& t : kStandard)
            paths.add(folder.getChildFile(t.file).getFullPathName());
        return paths;
    }

    // samples < 0 writes the whole buffer, while 0 writes a WAV header with no audio, which the
    // bad-input test relies on.
    static bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& audio, double rate, int samples = -1)
    {
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream>(file);
        if (! stream->openedOk())
            return false;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(stream.get(), rate, (unsigned int) audio.getNumChannels(), 24, {}, 0));
        if (writer == nullptr)
            return false;
        // The writer now owns the stream, so it is released only once the writer exists; until
        // then unique_ptr deletes the stream on failure.
        stream.release();
        return writer->writeFromAudioSampleBuffer(audio, 0, samples < 0 ? audio.getNumSamples() : samples);
    }

    // The other formats the aligner reads, written the same way.
    static bool writeAs(juce::AudioFormat& format, const juce::File& file, const juce::AudioBuffer<float>& audio,
                        double rate)
    {
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream>(file);
        if (! stream->openedOk())
            return false;
        // 24-bit when the format offers it, else 16; quality index 5 only matters for formats with
        // quality options, such as Ogg Vorbis.
        const int bits = format.getPossibleBitDepths().contains(24) ? 24 : 16;
        std::unique_ptr<juce::AudioFormatWriter> writer(
            format.createWriterFor(stream.get(), rate, (unsigned int) audio.getNumChannels(), bits, {}, 5));
        if (writer == nullptr)
            return false;
        stream.release();
        return writer->writeFromAudioSampleBuffer(audio, 0, audio.getNumSamples());
    }

    // A copy of `source` without its last `bytesMissing` bytes, as a recorder
    // that stopped or a copy that broke off leaves it.
    static juce::File cutShort(const juce::File& source, const juce::String& name, juce::int64 bytesMissing)
    {
        juce::MemoryBlock bytes;
        EXPECT_TRUE(source.loadFileAsData(bytes));
        // Clamped at 0, so asking for more bytes than the file holds leaves an empty file rather
        // than a negative size.
        bytes.setSize((size_t) juce::jmax((juce::int64) 0, (juce::int64) bytes.getSize() - bytesMissing));
        // The cut copy is written beside the source under the new name, and the source stays
        // whole.
        const auto cut = source.getSiblingFile(name);
        EXPECT_TRUE(cut.replaceWithData(bytes.getData(), bytes.getSize()));
        return cut;
    }

    static juce::AudioBuffer<float> readWav(const juce::File& file, double* rate = nullptr)
    {
        juce::WavAudioFormat wav;
        // The reader owns the stream (true); a file that is not a readable WAV gives an empty
        // buffer.
        std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(file.createInputStream().release(), true));
        if (reader == nullptr)
            return {};
        juce::AudioBuffer<float> audio((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read(&audio, 0, audio.getNumSamples(), 0, true, true);
        if (rate != nullptr)
            *rate = reader->sampleRate;
        return audio;
    }
};
}

TEST_F(CorvaneAlignToolTest, AlignsTheGeneratedRecordingAndPrintsJson)
{
    const auto folder = makeStandardRecording();
    const auto paths = standardPaths(folder);

    // Only stdout is read, so nothing the tool prints on stderr can break the JSON parse.
    const auto result = run(CORVANE_ALIGN_TOOL, concat({ "--json" }, paths), juce::ChildProcess::wantStdOut);
    ASSERT_EQ(result.exitCode, 0) << result.output;

    const auto json = juce::JSON::parse(result.output);
    // isInt checks that the rate is written as an integer, not as 48000.0.
    EXPECT_TRUE(json["sample_rate"].isInt());
    EXPECT_EQ((int) json["sample_rate"], 48000);
    const auto* tracks = json["tracks"].getArray();
    ASSERT_NE(tracks, nullptr) << result.output;
    // ASSERT before the loop, so indexing kStandard by t stays in range.
    ASSERT_EQ(tracks->size(), (int) std::size(kStandard));
    for (int t = 0; t < tracks->size(); ++t)
    {
        const auto& track = tracks->getReference(t);
        const auto& expected = kStandard[t];
        EXPECT_EQ(track["file"].toString(), paths[t]);
        // A mono track's channel is written as null, which parses to a void var; stereo tracks
        // give 0 or 1.
        EXPECT_TRUE(track["channel"].isVoid()) << "a mono file has no channel number";
        EXPECT_EQ((int) track["delay_samples"], expected.delay) << expected.file;
        EXPECT_EQ((bool) track["inverted"], expected.inverted) << expected.file;
        EXPECT_EQ((bool) track["correlated"], expected.correlated) << expected.file;
    }
}

TEST_F(CorvaneAlignToolTest, ReportsEveryChannelOfStereoFilesInTheTable)
{
    const MultiMicRecording recording;
    // One stereo file holding two mics, overhead on the left and snare-bottom on the right, so
    // each channel must be reported as its own track.
    const auto kit = work.getChildFile("kit.wav");          // overhead | snare-bottom
    const auto kick = work.getChildFile("kick.wav");
    const auto ambience = work.getChildFile("ambience.wav"); // room | percussion
    ASSERT_TRUE(writeWav(kit, recording.makeStereo(0, 1), 48000.0));
    ASSERT_TRUE(writeWav(kick, recording.getAudio(2), 48000.0));
    ASSERT_TRUE(writeWav(ambience, recording.makeStereo(3, 4), 48000.0));

    const juce::StringArray paths { kit.getFullPathName(), kick.getFullPathName(), ambience.getFullPathName() };
    const auto json = run(CORVANE_ALIGN_TOOL, concat({ "--json" }, paths), juce::ChildProcess::wantStdOut);
    ASSERT_EQ(json.exitCode, 0) << json.output;
    const auto parsed = juce::JSON::parse(json.output);
    // Written again on one line, so the whole array, key order included, is compared as a single
    // string.
    const juce::String compact = juce::JSON::toString(parsed["tracks"], true);
    EXPECT_EQ(compact,
              "[{\"file\": \"" + paths[0] + "\", \"channel\": 0, \"delay_samples\": 7000, \"inverted\": false, \"correlated\": true}, "
              "{\"file\": \"" + paths[0] + "\", \"channel\": 1, \"delay_samples\": 6700, \"inverted\": true, \"correlated\": true}, "
              "{\"file\": \"" + paths[1] + "\", \"channel\": null, \"delay_samples\": 8200, \"inverted\": false, \"correlated\": true}, "
              "{\"file\": \"" + paths[2] + "\", \"channel\": 0, \"delay_samples\": 0, \"inverted\": false, \"correlated\": true}, "
              "{\"file\": \"" + paths[2] + "\", \"channel\": 1, \"delay_samples\": 0, \"inverted\": false, \"correlated\": false}]");

    const auto table = run(CORVANE_ALIGN_TOOL, paths, juce::ChildProcess::wantStdOut);
    ASSERT_EQ(table.exitCode, 0) << table.output;
    const auto lines = juce::StringArray::fromLines(table.output.trimEnd());
    // One reference line, an unchecked second line, the column header and one line for each of the
    // five channels.
    ASSERT_EQ(lines.size(), 8) << table.output;
    EXPECT_EQ(lines[0], "reference: kit.wav [L], 48000 Hz");
    EXPECT_EQ(lines[2], "track             delay (samples)  delay (ms)  polarity  correlated");
    // Milliseconds are samples divided by 48 at 48 kHz: 7000 / 48 = 145.833, and 6700 / 48 =
    // 139.583 below.
    EXPECT_EQ(lines[3], "kit.wav [L]                  7000     145.833  normal    yes");
    EXPECT_EQ(lines[4], "kit.wav [R]                  6700     139.583  inverted  yes");
    EXPECT_EQ(lines[5], "kick.wav                     8200     170.833  normal    yes");
    EXPECT_EQ(lines[6], "ambience.wav [L]                0       0.000  normal    yes");
    EXPECT_EQ(lines[7], "ambience.wav [R]                0       0.000  normal    no");
}

TEST_F(CorvaneAlignToolTest, AlignsCompleteFilesOfEveryFormat)
{
    // Whole files pass the check for a cut end, whatever the format.
    const MultiMicRecording recording;
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    // Track index mod 5 picks the format: AIFF, FLAC, Ogg Vorbis, WAV, then FLAC again, so even
    // the lossy Ogg file must give the exact delay.
    juce::AudioFormat* const formats[] { &aiff, &flac, &ogg, &wav, &flac };
    juce::StringArray paths;
    for (int t = 0; t < recording.getNumTracks(); ++t)
    {
        auto* format = formats[t % (int) std::size(formats)];
        // The track's name given the format's first extension.
        const auto file = work.getChildFile(recording.getTrack(t).name).withFileExtension(format->getFileExtensions()[0]);
        ASSERT_TRUE(writeAs(*format, file, recording.getAudio(t), recording.getSampleRate())) << file.getFileName();
        paths.add(file.getFullPathName());
    }

    const auto result = run(CORVANE_ALIGN_TOOL, concat({ "--json" }, paths), juce::ChildProcess::wantStdOut);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const auto json = juce::JSON::parse(result.output);
    const auto* tracks = json["tracks"].getArray();
    ASSERT_NE(tracks, nullptr) << result.output;
    ASSERT_EQ(tracks->size(), recording.getNumTracks());
    for (int t = 0; t < tracks->size(); ++t)
    {
        const auto stem = juce::File(paths[t]).getFileNameWithoutExtension();
        // Matched by name rather than position, because the extensions differ from kStandard's.
        const auto found = std::find_if(std::begin(kStandard), std::end(kStandard),
                                        [&](const ExpectedTrack& e) { return stem + ".wav" == e.file; });
        ASSERT_NE(found, std::end(kStandard)) << stem;
        const auto& expected = *found;
        const auto& track = tracks->getReference(t);
        EXPECT_EQ((int) track["delay_samples"], expected.delay) << paths[t];
        EXPECT_EQ((bool) track["inverted"], expected.inverted) << paths[t];
        EXPECT_EQ((bool) track["correlated"], expected.correlated) << paths[t];
    }
}

TEST_F(CorvaneAlignToolTest, WritesCorrectedFilesAndNothingElse)
{
    const auto folder = makeStandardRecording();
    const auto out = work.getChildFile("aligned");
    // Both streams are read, so an error on either shows in the failure message.
    const auto result = run(CORVANE_ALIGN_TOOL, concat({ "--write", out.getFullPathName() }, standardPaths(folder)));
    ASSERT_EQ(result.exitCode, 0) << result.output;

    // Exactly one file per input, no leftovers from writing.
    auto written = out.findChildFiles(juce::File::findFilesAndDirectories, false);
    // The search is not recursive and counts folders too, so a leftover temporary file or
    // subfolder raises the count.
    ASSERT_EQ(written.size(), (int) std::size(kStandard));

    for (const auto& t : kStandard)
    {
        double rate = 0.0;
        const auto input = readWav(folder.getChildFile(t.file));
        const auto output = readWav(out.getChildFile(t.file), &rate);
        EXPECT_EQ(rate, 48000.0);
        // Nothing is cut: every file grows by the largest correction.
        ASSERT_EQ(output.getNumSamples(), input.getNumSamples() + 8200) << t.file;

        // JUCE reads 24-bit samples as k / 2^23 but writes x * (2^23 - 1), so
        // a sample may come back one step off; anything more is a wrong sample.
        const float step = 1.0f / 8388608.0f;
        // An inverted track must come back negated.
        const float sign = t.inverted ? -1.0f : 1.0f;
        int mismatches = 0;
        for (int i = 0; i < output.getNumSamples(); ++i)
        {
            // Output sample i must be input sample i - delay, and silence before the delay and
            // after the input ends. Example: overhead at delay 7000 gives zeros for samples 0 to
            // 6999, and output 7000 holds input sample 0.
            const int from = i - t.delay;
            const float expected = from >= 0 && from < input.getNumSamples() ? sign * input.getSample(0, from) : 0.0f;
            // 1.5 steps allows the one-step rounding described above, but not two steps.
            mismatches += std::abs(output.getSample(0, i) - expected) > 1.5f * step ? 1 : 0;
        }
        EXPECT_EQ(mismatches, 0) << t.file;
    }

    // The run leaves only the plug-in's own application log in the home folder.
    auto homeFiles = home.getFolder().findChildFiles(juce::File::findFiles, true);
    homeFiles.removeIf([this](const juce::File& f) { return f.isAChildOf(work); });
    ASSERT_EQ(homeFiles.size(), 1);
    EXPECT_EQ(homeFiles[0].getFileName(), "TaLog.log");
}

TEST_F(CorvaneAlignToolTest, BadArgumentsAndFilesExitWithCode2)
{
    // A short take whose files, at 48000 Hz, hold the 48000 samples that promisedSecond names.
    const MultiMicRecording::Options shortTake { 48000.0, 48000, 0.003f, false, 1 };
    const MultiMicRecording recording(shortTake);
    const auto good = work.getChildFile("good.wav");
    ASSERT_TRUE(writeWav(good, recording.getAudio(0), 48000.0));
    const auto at44 = work.getChildFile("at44.wav");
    ASSERT_TRUE(writeWav(at44, recording.getAudio(1), 44100.0));
    const auto noSamples = work.getChildFile("nosamples.wav");
    // Zero samples: a valid header with no audio after it.
    ASSERT_TRUE(writeWav(noSamples, recording.getAudio(1), 48000.0, 0));
    const auto zeroBytes = work.getChildFile("zero.wav");
    ASSERT_TRUE(zeroBytes.create());
    const auto text = work.getChildFile("notes.wav");
    ASSERT_TRUE(text.replaceWithText("not audio"));
    // A three-channel file of silence, a channel count the tool refuses.
    juce::AudioBuffer<float> three(3, 4800);
    three.clear();
    const auto surround = work.getChildFile("three.wav");
    ASSERT_TRUE(writeWav(surround, three, 48000.0));

    // Cut short: 24-bit mono WAV and AIFF lose whole and part samples at the
    // end, down to the header alone; FLAC loses one byte of its last frame
    // (4096 samples a frame); Ogg Vorbis a quarter of the file, and half of it
    // with every page of audio.
    const juce::int64 audioBytes = 48000 * 3;
    // Removing 12000 samples and one byte more breaks the last remaining sample too: 107999 audio
    // bytes hold 35999 whole samples, reported as 0.750 s.
    const auto cutWav = cutShort(good, "cut.wav", 12000 * 3 + 1);
    // Removing exactly the audio bytes leaves the header alone, so 0 samples remain.
    const auto headerOnly = cutShort(good, "header.wav", audioBytes);
    juce::AiffAudioFormat aiffFormat;
    juce::FlacAudioFormat flacFormat;
    juce::OggVorbisAudioFormat oggFormat;
    const auto aiff = work.getChildFile("good.aiff");
    const auto flac = work.getChildFile("good.flac");
    const auto ogg = work.getChildFile("good.ogg");
    ASSERT_TRUE(writeAs(aiffFormat, aiff, recording.getAudio(1), 48000.0));
    ASSERT_TRUE(writeAs(flacFormat, flac, recording.getAudio(1), 48000.0));
    ASSERT_TRUE(writeAs(oggFormat, ogg, recording.getAudio(1), 48000.0));
    // Removing 24000 samples' worth of bytes leaves 24000 samples, which is 0.500 s.
    const auto cutAiff = cutShort(aiff, "cut.aiff", 24000 * 3);
    // One byte less breaks the last FLAC frame: 45056 = 11 × 4096 samples remain, which is 0.939
    // s.
    const auto cutFlac = cutShort(flac, "cut.flac", 1);
    // The check for this file stops at "0.", so any length under one second passes.
    const auto cutOgg = cutShort(ogg, "cut.ogg", ogg.getSize() / 4);
    const auto oggHeaders = cutShort(ogg, "headers.ogg", ogg.getSize() / 2);
    const juce::String promisedSecond = " of the 1.000 s (48000 samples) its header promises";

    const auto g = good.getFullPathName();
    // Each case gives the tool's arguments and a text its stderr must contain; every case must
    // exit with code 2.
    const struct
    {
        juce::StringArray args;
        juce::String message;
    } cases[] {
        { {}, "no input files" },
        { { "--json" }, "no input files" },
        { { "--bogus", g }, "unknown option '--bogus'" },
        { { g, "--write" }, "--write needs a folder" },
        { { g, work.getChildFile("missing.wav").getFullPathName() }, "no such file" },
        { { g, zeroBytes.getFullPathName() }, "is empty" },
        { { g, text.getFullPathName() }, "not a WAV, AIFF, FLAC or Ogg Vorbis file" },
        { { g, noSamples.getFullPathName() }, "holds no audio" },
        { { g, surround.getFullPathName() }, "has 3 channels" },
        { { g, at44.getFullPathName() }, "is at 44100 Hz but the reference" },
        { { g, cutWav.getFullPathName() },
          "'" + cutWav.getFullPathName() + "' ends early: it holds 0.750 s (35999 samples)" + promisedSecond },
        { { headerOnly.getFullPathName(), g },
          "'" + headerOnly.getFullPathName() + "' ends early: it holds 0.000 s (0 samples)" + promisedSecond },
        { { g, cutAiff.getFullPathName() },
          "'" + cutAiff.getFullPathName() + "' ends early: it holds 0.500 s (24000 samples)" + promisedSecond },
        { { g, cutFlac.getFullPathName() },
          "'" + cutFlac.getFullPathName() + "' ends early: it holds 0.939 s (45056 samples)" + promisedSecond },
        { { g, cutOgg.getFullPathName() }, "'" + cutOgg.getFullPathName() + "' ends early: its stream stops after 0." },
        { { g, oggHeaders.getFullPathName() },
          "'" + oggHeaders.getFullPathName() + "' ends early: its stream stops after 0.000 s (0 samples) without reaching its end" },
        { { "--write", work.getFullPathName(), g }, "would replace the input" },
        { { "--write", good.getFullPathName(), g }, "is a file, not a folder" },
        { { "--write", work.getChildFile("o").getFullPathName(), g, work.getChildFile("x").getChildFile("good.wav").getFullPathName() },
          "no such file" },
    };

    for (const auto& c : cases)
    {
        // Only stderr is read, since the messages checked are error messages.
        const auto result = run(CORVANE_ALIGN_TOOL, c.args, juce::ChildProcess::wantStdErr);
        EXPECT_EQ(result.exitCode, 2) << c.args.joinIntoString(" ");
        EXPECT_TRUE(result.output.contains(c.message)) << c.args.joinIntoString(" ") << "\n" << result.output;
    }

    // Two inputs with one name cannot both be written into one folder.
    const auto other = work.getChildFile("sub").getChildFile("good.wav");
    ASSERT_TRUE(other.getParentDirectory().createDirectory());
    ASSERT_TRUE(good.copyFileTo(other));
    // Both inputs are named good.wav, in different folders, so their outputs in o would collide.
    const auto clash = run(CORVANE_ALIGN_TOOL, { "--write", work.getChildFile("o").getFullPathName(), g, other.getFullPathName() },
                           juce::ChildProcess::wantStdErr);
    EXPECT_EQ(clash.exitCode, 2);
    EXPECT_TRUE(clash.output.contains("would both be written as")) << clash.output;

    // A refused run writes nothing.
    EXPECT_FALSE(work.getChildFile("o").exists());
    // work's good.wav is the input itself; an unchanged size shows that the "--write work" case
    // did not replace it.
    EXPECT_EQ(work.getChildFile("good.wav").getSize(), good.getSize());
}

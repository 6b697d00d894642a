#include "tools/corvane-align/CorvaneAudioFileCompleteness.h"

#include <FLAC/stream_decoder.h>

#include <cstring>
#include <memory>

namespace
{
using Result = CorvaneAudioFileCompleteness::Result;

// Chunk and page names compare as the readers compare them: four bytes read
// as one little-endian integer.
int fourCC(const char* name)
{
    return (int) juce::ByteOrder::littleEndianInt(name);
}

// Where the sample frames begin, found the way JUCE's WAV reader walks the
// chunks (RIFF and RF64; odd sizes padded); -1 without a data chunk.
juce::int64 findWavDataStart(juce::InputStream& in)
{
    const int riff = in.readInt();
    if (riff != fourCC("RIFF") && riff != fourCC("RF64"))
        return -1;
    in.skipNextBytes(4);
    if (in.readInt() != fourCC("WAVE"))
        return -1;

    while (in.getNumBytesRemaining() >= 8)
    {
        const int type = in.readInt();
        const auto length = (juce::uint32) in.readInt();
        if (type == fourCC("data"))
            return in.getPosition();
        in.setPosition(in.getPosition() + length + (length & 1));
    }
    return -1;
}

// The same for AIFF and AIFC: the SSND chunk's data after its offset field
// (JUCE's reader pads no chunk, so neither does this walk).
juce::int64 findAiffDataStart(juce::InputStream& in)
{
    if (in.readInt() != fourCC("FORM"))
        return -1;
    in.skipNextBytes(4);
    const int form = in.readInt();
    if (form != fourCC("AIFF") && form != fourCC("AIFC"))
        return -1;

    while (in.getNumBytesRemaining() >= 8)
    {
        const int type = in.readInt();
        const auto length = (juce::uint32) in.readIntBigEndian();
        if (type == fourCC("SSND"))
        {
            if (in.getNumBytesRemaining() < 8)
                return -1;
            const juce::int64 offset = in.readIntBigEndian();
            return in.getPosition() + 4 + offset;
        }
        in.setPosition(in.getPosition() + length);
    }
    return -1;
}

Result measureUncompressed(const juce::File& file, const juce::AudioFormatReader& reader, bool aiff)
{
    Result result;
    result.samplesPromised = reader.lengthInSamples;
    result.samplesHeld = reader.lengthInSamples;

    juce::FileInputStream in(file);
    const int bytesPerFrame = (int) (reader.numChannels * reader.bitsPerSample / 8);
    if (! in.openedOk() || bytesPerFrame <= 0)
        return result;
    const auto dataStart = aiff ? findAiffDataStart(in) : findWavDataStart(in);
    if (dataStart < 0)
        return result;

    const auto held = juce::jmax((juce::int64) 0, file.getSize() - dataStart) / bytesPerFrame;
    result.samplesHeld = juce::jmin(held, result.samplesPromised);
    result.complete = held >= result.samplesPromised;
    return result;
}

struct FlacDecoderDeleter
{
    void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
};

FLAC__StreamDecoderWriteStatus countFlacFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                              const FLAC__int32* const[], void* samples)
{
    *static_cast<juce::int64*>(samples) += frame->header.blocksize;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

// A damaged or cut frame is simply not counted.
void ignoreFlacError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

Result measureFlac(const juce::File& file, const juce::AudioFormatReader& reader)
{
    Result result;
    result.samplesPromised = reader.lengthInSamples;
    result.samplesHeld = reader.lengthInSamples;

    std::unique_ptr<FLAC__StreamDecoder, FlacDecoderDeleter> decoder(FLAC__stream_decoder_new());
    juce::int64 decoded = 0;
    const auto path = file.getFullPathName();
    auto open = [&] {
        decoded = 0;
        return FLAC__stream_decoder_init_file(decoder.get(), path.toRawUTF8(), countFlacFrame, nullptr,
                                              ignoreFlacError, &decoded)
               == FLAC__STREAM_DECODER_INIT_STATUS_OK;
    };
    if (decoder == nullptr || reader.lengthInSamples <= 0 || ! open())
        return result;

    // A complete file reaches its last sample by seeking; only a file that
    // does not is decoded whole to count what it holds.
    if (FLAC__stream_decoder_seek_absolute(decoder.get(), (FLAC__uint64) (reader.lengthInSamples - 1)))
        return result;

    FLAC__stream_decoder_finish(decoder.get());
    if (! open())
        return result;
    FLAC__stream_decoder_process_until_end_of_stream(decoder.get());
    FLAC__stream_decoder_finish(decoder.get());

    result.samplesHeld = juce::jmin(decoded, result.samplesPromised);
    result.complete = decoded >= result.samplesPromised;
    return result;
}

// Walks the Ogg pages: every logical stream that began must have reached its
// end-of-stream page, and the last page must be whole. Bytes after the last
// page that are no page (a tag some tools append) end the walk.
bool oggStreamsEnd(juce::InputStream& in)
{
    constexpr int kBeginsStream = 0x02, kEndsStream = 0x04;
    juce::Array<juce::uint32> open;
    bool anyPage = false;

    while (in.getNumBytesRemaining() > 0)
    {
        juce::uint8 header[27];
        const auto got = in.read(header, (int) sizeof(header));
        if (got >= 4 && std::memcmp(header, "OggS", 4) != 0)
            break;
        if (got != (int) sizeof(header))
            return false;

        const int flags = header[5];
        const auto serial = juce::ByteOrder::littleEndianInt(header + 14);
        const int segments = header[26];
        juce::uint8 lacing[255];
        if (in.read(lacing, segments) != segments)
            return false;
        juce::int64 body = 0;
        for (int s = 0; s < segments; ++s)
            body += lacing[s];
        if (in.getNumBytesRemaining() < body)
            return false;
        in.setPosition(in.getPosition() + body);

        anyPage = true;
        if ((flags & kBeginsStream) != 0)
            open.addIfNotAlreadyThere(serial);
        if ((flags & kEndsStream) != 0)
            open.removeFirstMatchingValue(serial);
    }
    return anyPage && open.isEmpty();
}

Result measureOgg(const juce::File& file, const juce::AudioFormatReader& reader)
{
    Result result;
    result.samplesHeld = reader.lengthInSamples;
    juce::FileInputStream in(file);
    if (in.openedOk())
        result.complete = oggStreamsEnd(in);
    return result;
}
}

CorvaneAudioFileCompleteness::Result CorvaneAudioFileCompleteness::measure(const juce::File& file,
                                                                           const juce::AudioFormatReader& reader)
{
    const auto& format = reader.getFormatName();
    if (format == "WAV file")
        return measureUncompressed(file, reader, false);
    if (format == "AIFF file")
        return measureUncompressed(file, reader, true);
    if (format == "FLAC file")
        return measureFlac(file, reader);
    if (format == "Ogg-Vorbis file")
        return measureOgg(file, reader);

    Result result;
    result.samplesHeld = reader.lengthInSamples;
    result.samplesPromised = reader.lengthInSamples;
    return result;
}

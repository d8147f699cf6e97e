/*
 * Decodes a WAV image into one array of interleaved doubles. open checks the size, reads the file
 * into a temporary buffer and hands that to openFromMemory, which finds the format and data
 * chunks, checks the fields and then converts sample by sample. The swap flag is set from the
 * leading tag before read16 or read32 runs, because both consult it. Failed checks go through
 * refuse, so a load either completes or leaves nothing behind.
 */
#include "Dsp/IrLoader/WavFileReader.h"

#include "Platform/PlatformFiles.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
    // Compares exactly four bytes, with no terminator, so p must have four readable bytes and the
    // space in "fmt " counts.
    bool tagIs (const uint8_t* p, const char* tag) noexcept
    {
        return std::memcmp (p, tag, 4) == 0;
    }

    uint16_t le16 (const uint8_t* p) noexcept
    {
        return (uint16_t) (p[0] | (p[1] << 8));
    }

    // Each byte is widened to unsigned before its shift: as an int, a top byte of 0x80 or more
    // shifted by 24 would reach the sign bit.
    uint32_t le32 (const uint8_t* p) noexcept
    {
        return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24);
    }

    constexpr uint16_t formatPcm = 1;
    constexpr uint16_t formatFloat = 3;
} // namespace

//==============================================================================
int16_t WavFileReader::swapBytes16 (int16_t value) noexcept
{
    // Unsigned, so the right shift brings in zeros and not copies of the sign bit: 0xff80 becomes
    // 0x80ff.
    const auto u = (uint16_t) value;
    return (int16_t) (uint16_t) ((u >> 8) | (u << 8));
}

int32_t WavFileReader::swapBytes32 (int32_t value) noexcept
{
    const auto u = (uint32_t) value;
    return (int32_t) ((u >> 24) | ((u >> 8) & 0xff00u) | ((u << 8) & 0xff0000u) | (u << 24));
}

float WavFileReader::swapBytesFloat (float value) noexcept
{
    uint8_t bytes[4];
    std::memcpy (bytes, &value, 4);
    const uint8_t reversed[4] = { bytes[3], bytes[2], bytes[1], bytes[0] };
    float result;
    std::memcpy (&result, reversed, 4);
    return result;
}

// Builds the value as little-endian first and reverses it for a "RIFX" file: the bytes 00 10 give
// 0x1000, then 0x0010, which is 16 bits.
uint16_t WavFileReader::read16 (const uint8_t* p) const noexcept
{
    const auto v = le16 (p);
    return swap ? (uint16_t) swapBytes16 ((int16_t) v) : v;
}

uint32_t WavFileReader::read32 (const uint8_t* p) const noexcept
{
    const auto v = le32 (p);
    return swap ? (uint32_t) swapBytes32 ((int32_t) v) : v;
}

//==============================================================================
const char* WavFileReader::describe (Refusal r) noexcept
{
    switch (r)
    {
        case Refusal::none: return "";
        case Refusal::cannotOpen: return "cannot be opened (missing, unreadable or not a regular file)";
        case Refusal::tooLarge: return "file too large";
        case Refusal::notRiffWave: return "not a RIFF/WAVE file";
        case Refusal::noFormatChunk: return "no format chunk";
        case Refusal::noDataChunk: return "no data chunk";
        case Refusal::unsupportedFormat: return "unsupported format (integer PCM or 32-bit float only)";
        case Refusal::unsupportedBits: return "unsupported bit depth (16, 24 or 32 bits only)";
        case Refusal::badChannelCount: return "invalid channel count (1 to 64 channels)";
        case Refusal::badBlockAlign: return "invalid block align";
        case Refusal::noSamples: return "no samples";
        case Refusal::nonFiniteSamples: return "samples not finite (NaN or infinity)";
        case Refusal::outOfMemory: return "out of memory";
        case Refusal::samplesOutOfRange: return "float samples beyond +-16 (24 dB over full scale)";
        case Refusal::badSampleRate: return "sample rate outside 1000 to 768000 Hz";
    }
    return "";
}

juce::String WavFileReader::describe (Refusal r, const juce::String& fileName)
{
    return "\"" + fileName + "\": " + describe (r);
}

// Returns false so that a check can refuse and leave in one statement. The release also drops
// samples already decoded when a bad one turns up midway.
bool WavFileReader::refuse (Refusal r) noexcept
{
    release();
    refusal = r;
    return false;
}

void WavFileReader::release() noexcept
{
    samples.reset();
    loaded = false;
    numSamples = 0;
    numChannels = 1;
    sampleRate = 0;
}

// The index counts interleaved samples, not frames: in a stereo file, frame 10 of the second
// channel is 10 * 2 + 1 = 21. Outside the data it reads as silence.
double WavFileReader::getSample (int index) const noexcept
{
    return loaded && index >= 0 && index < numSamples ? samples[(size_t) index] : 0.0;
}

//==============================================================================
bool WavFileReader::open (const juce::File& file)
{
    release();
    const int64_t size = file.getSize(); // 0 for a missing file, a FIFO or a device
    if (size <= 0)
        return refuse (Refusal::cannotOpen);
    if (size > maxFileBytes)
        return refuse (Refusal::tooLarge);

    // A plain new would throw; the nothrow form turns a failed allocation into a refusal.
    std::unique_ptr<uint8_t[]> bytes (new (std::nothrow) uint8_t[(size_t) size]);
    if (bytes == nullptr)
        return refuse (Refusal::outOfMemory);
    // readRegularFile checks the type on the open descriptor: a folder, FIFO or
    // device swapped in since the size was taken is still refused.
    const int64_t got = Platform::readRegularFile (file, bytes.get(), (size_t) size);
    if (got <= 0)
        return refuse (Refusal::cannotOpen);
    return openFromMemory (bytes.get(), (size_t) got);
}

// Keeps no pointer to data: the samples are copied out as doubles, so the caller may free the
// buffer once this returns.
bool WavFileReader::openFromMemory (const void* data, std::size_t size)
{
    release();
    refusal = Refusal::none;
    const auto* bytes = static_cast<const uint8_t*> (data);
    const auto fileSize = (uint64_t) size;
    if (bytes == nullptr || fileSize == 0)
        return refuse (Refusal::cannotOpen);
    if (fileSize > (uint64_t) maxFileBytes)
        return refuse (Refusal::tooLarge);
    // The length test comes first, so the twelve header bytes exist before the tags at 8 and 0 are
    // compared.
    if (fileSize < 12 || ! tagIs (bytes + 8, "WAVE"))
        return refuse (Refusal::notRiffWave);
    if (tagIs (bytes, "RIFF"))
        swap = false;
    else if (tagIs (bytes, "RIFX"))
        swap = true;
    else
        return refuse (Refusal::notRiffWave);

    // The chunk list: tag, 32-bit size, body, a pad byte after an odd body.
    // The RIFF size is not trusted; the file's end bounds the walk.
    uint64_t formatAt = 0, formatSize = 0, dataAt = 0, dataSize = 0;
    bool haveFormat = false, haveData = false;
    // Each turn needs the eight header bytes inside the file and moves on by at least eight, so
    // the walk ends. The 64-bit position cannot wrap on a claimed size near 4 GB.
    for (uint64_t at = 12; at + 8 <= fileSize && ! (haveFormat && haveData);)
    {
        const uint64_t bodySize = read32 (bytes + at + 4);
        const uint64_t body = at + 8;
        if (! haveFormat && tagIs (bytes + at, "fmt "))
        {
            haveFormat = true;
            formatAt = body;
            formatSize = std::min (bodySize, fileSize - body);
        }
        else if (! haveData && tagIs (bytes + at, "data"))
        {
            haveData = true;
            dataAt = body;
            dataSize = std::min (bodySize, fileSize - body); // capped by what the file holds
        }
        // A body of 5 bytes at offset 20 puts the next chunk at 20 + 5 + 1 = 26.
        at = body + bodySize + (bodySize & 1);
    }
    // The fields read below end at byte 16. formatSize is already capped by the file's end, so a
    // truncated chunk stops here too.
    if (! haveFormat || formatSize < 16)
        return refuse (Refusal::noFormatChunk);
    if (! haveData)
        return refuse (Refusal::noDataChunk);

    const uint8_t* fmt = bytes + formatAt;
    const uint16_t audioFormat = read16 (fmt);
    const int channels = read16 (fmt + 2); // unsigned, as stored
    const uint32_t rate = read32 (fmt + 4);
    const int blockAlign = read16 (fmt + 12);
    const uint16_t bits = read16 (fmt + 14);

    if (audioFormat != formatPcm && audioFormat != formatFloat)
        return refuse (Refusal::unsupportedFormat);
    if (bits != 16 && bits != 24 && bits != 32)
        return refuse (Refusal::unsupportedBits);
    if (channels <= 0 || channels > maxChannels)
        return refuse (Refusal::badChannelCount);
    if (rate < minSampleRate || rate > maxSampleRate)
        return refuse (Refusal::badSampleRate);
    // Samples are read one after the other, bits / 8 bytes each; the block
    // align only counts frames. One that is smaller than a frame would count
    // more samples than the data holds.
    const int bytesPerSample = bits / 8;
    if (blockAlign <= 0 || blockAlign < channels * bytesPerSample)
        return refuse (Refusal::badBlockAlign);

    // With stereo 16-bit data and a block align of 4, 10 bytes give 2 frames and 4 samples; the
    // last 2 bytes are ignored.
    const uint64_t frames = dataSize / (uint64_t) blockAlign; // a partial last frame is dropped
    const uint64_t count = frames * (uint64_t) channels;
    if (count == 0)
        return refuse (Refusal::noSamples);
    // count * bytesPerSample <= dataSize <= 64 MB: it fits an int.

    samples.reset (new (std::nothrow) double[(size_t) count]);
    // Doubles take more room than the file: 64 MB of 16-bit data need up to 256 MB here.
    if (samples == nullptr)
        return refuse (Refusal::outOfMemory);

    const uint8_t* p = bytes + dataAt;
    const bool isFloat = audioFormat == formatFloat && bits == 32;
    for (uint64_t i = 0; i < count; ++i, p += bytesPerSample)
    {
        double v = 0.0;
        if (bits == 16)
        {
            const auto s = (int16_t) read16 (p);
            // Two divisors, because the negative side has one code more: -16384 gives exactly
            // -0.5, while 32767 gives exactly 1.
            v = s <= 0 ? s * (1.0 / 32768.0) : s / 32767.0;
        }
        else if (bits == 24)
        {
            uint32_t u = swap ? ((uint32_t) p[0] << 16) | ((uint32_t) p[1] << 8) | p[2]
                              : ((uint32_t) p[2] << 16) | ((uint32_t) p[1] << 8) | p[0];
            // The shift puts bit 23 on the sign bit and the division brings the value back:
            // 0xffffff becomes 0xffffff00, which is -256, and then -1. The low byte is zero, so
            // the division is exact.
            const int32_t s = (int32_t) (u << 8) / 256; // sign-extended from bit 23
            v = s <= 0 ? s * (1.0 / 8388608.0) : s / 8388607.0;
        }
        else if (isFloat)
        {
            // Swapped as bits, before the value is a float: a swapped NaN
            // pattern must not be quietened on the way.
            const uint32_t u = read32 (p);
            float f;
            std::memcpy (&f, &u, 4);
            if (! std::isfinite (f))
                return refuse (Refusal::nonFiniteSamples);
            // The limit itself passes: 16.0 is kept, anything louder is refused.
            if (! (std::abs (f) <= maxFloatSample))
                return refuse (Refusal::samplesOutOfRange);
            v = f;
        }
        else
        {
            const auto s = (int32_t) read32 (p);
            v = s <= 0 ? s * (1.0 / 2147483648.0) : s / 2147483647.0;
        }
        samples[(size_t) i] = v;
    }

    // Set only after the whole loop has passed. numSamples counts the samples of all channels
    // together, not frames.
    numSamples = (int) count;
    numChannels = channels;
    sampleRate = (int) rate;
    loaded = true;
    return true;
}

/*
 * Builds a RIFF image in memory from the bottom up: integers become bytes, bytes become chunks,
 * chunks become the file, with one byte order handed down through the levels. Alignment and data
 * size are worked out unless the spec claims others, and a claim is written as given, so an image
 * may contradict its own contents.
 */
#include "support/WavBytes.h"

#include "Platform/PlatformPaths.h"

#include <cmath>

#include <cstring>

namespace WavBytes
{
    namespace
    {
        void put (std::vector<uint8_t>& out, uint64_t value, int bytes, bool bigEndian)
        {
            for (int i = 0; i < bytes; ++i)
            {
                // For 4 bytes the shifts run 0, 8, 16, 24 in little-endian order and 24, 16, 8, 0
                // in big-endian. Bits above the width are dropped.
                const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
                out.push_back ((uint8_t) (value >> shift));
            }
        }

        void putTag (std::vector<uint8_t>& out, const std::string& tag)
        {
            for (int i = 0; i < 4; ++i)
                out.push_back ((uint8_t) (i < (int) tag.size() ? tag[(size_t) i] : ' '));
        }

        void putChunk (std::vector<uint8_t>& out, const std::string& tag, const std::vector<uint8_t>& body, uint64_t size,
                       bool bigEndian)
        {
            putTag (out, tag);
            put (out, size, 4, bigEndian);
            out.insert (out.end(), body.begin(), body.end());
            // The pad keeps the next chunk at an even offset and is not counted in the size: a
            // 3-byte body is stored as size 3 but takes 4 bytes.
            if (body.size() & 1)
                out.push_back (0);
        }
    }

    std::vector<uint8_t> codes (const Spec& spec, const std::vector<int64_t>& values)
    {
        std::vector<uint8_t> out;
        // The cast keeps a negative code's two's complement pattern in the low bytes: -1 in 24
        // bits gives FF FF FF.
        for (auto v : values)
            put (out, (uint64_t) v, spec.bits / 8, spec.bigEndian);
        return out;
    }

    std::vector<uint8_t> floats (const Spec& spec, const std::vector<float>& values)
    {
        std::vector<uint8_t> out;
        for (auto f : values)
        {
            uint32_t bits;
            std::memcpy (&bits, &f, 4);
            put (out, bits, 4, spec.bigEndian);
        }
        return out;
    }

    std::vector<uint8_t> image (const Spec& spec)
    {
        const bool be = spec.bigEndian;
        std::vector<uint8_t> fmt;
        put (fmt, spec.format, 2, be);
        put (fmt, (uint16_t) spec.channels, 2, be);
        put (fmt, spec.sampleRate, 4, be);
        // Zero is a claim too; just a negative value asks for the computed one, for example 2 * 24
        // / 8 = 6 for 24-bit stereo.
        const int align = spec.blockAlign >= 0 ? spec.blockAlign : spec.channels * spec.bits / 8;
        put (fmt, (uint32_t) (spec.sampleRate * (uint32_t) align), 4, be);
        put (fmt, (uint16_t) align, 2, be);
        put (fmt, spec.bits, 2, be);

        std::vector<uint8_t> body;
        putTag (body, "WAVE");
        putChunk (body, "fmt ", fmt, fmt.size(), be);
        for (const auto& c : spec.before)
            putChunk (body, c.tag, c.body, c.body.size(), be);
        // The claim changes this header field alone. The outer size below still counts the bytes
        // really present.
        const uint64_t dataSize = spec.claimedDataSize >= 0 ? (uint64_t) spec.claimedDataSize : spec.sampleBytes.size();
        putChunk (body, "data", spec.sampleBytes, dataSize, be);

        std::vector<uint8_t> out;
        putTag (out, be ? "RIFX" : "RIFF");
        // The size covers "WAVE" and the chunks but not the 8 bytes of tag and size in front.
        put (out, body.size(), 4, be);
        out.insert (out.end(), body.begin(), body.end());
        return out;
    }

    void write (const juce::File& file, const Spec& spec)
    {
        const auto bytes = image (spec);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (bytes.data(), bytes.size());
    }

    juce::File testResponseFile()
    {
        return Platform::commonApplicationDataDirectory().getChildFile ("Test Responses").getChildFile ("test-response.wav");
    }

    void installTestResponse()
    {
        Spec s;
        s.channels = 2;
        s.bits = 24;
        std::vector<int64_t> values;
        for (int i = 0; i < 3000; ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                const double v = ch == 0 ? std::exp (-i / 150.0) * std::cos (0.12 * i) : std::exp (-i / 200.0) * std::cos (0.09 * i + 0.4);
                // 8388607 is the largest 24-bit code, so the left side's first sample, exactly
                // 1.0, lands on full scale without overflowing.
                values.push_back ((int64_t) std::lround (v * 8388607.0));
            }
        s.sampleBytes = codes (s, values);
        write (testResponseFile(), s);
    }
}

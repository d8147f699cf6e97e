/*
 * Builds the byte images of the table files in memory; nothing here touches the disk. Each header
 * builder starts from a zero-filled buffer of full header size and writes its numbers at fixed
 * offsets, so an offset it leaves out reads back as zero. Bodies are then added behind with
 * appendFloats, and every number passes through putInt, which alone settles the byte order. Array
 * lengths are not checked against the header counts, so callers must pass arrays that match their
 * grid.
 */
#include "DataLibrary/TableFormats.h"

#include <algorithm>
#include <cstring>

namespace DataLibrary
{
    // Grows the buffer to fit but never shrinks it, and zero-fills any gap before the offset.
    // Writing by shifts gives the same bytes on every host: 164 is stored as A4 00 00 00.
    void putInt (Bytes& bytes, size_t offset, std::int32_t value)
    {
        if (bytes.size() < offset + 4)
            bytes.resize (offset + 4, 0);
        std::uint32_t u;
        std::memcpy (&u, &value, 4);
        for (size_t i = 0; i < 4; ++i)
            bytes[offset + i] = (unsigned char) ((u >> (8 * i)) & 0xff);
    }

    // Stores the bit pattern rather than a converted number: 1.0f is 0x3F800000 and lands as 00 00
    // 80 3F.
    void putFloat (Bytes& bytes, size_t offset, float value)
    {
        std::int32_t bits;
        std::memcpy (&bits, &value, 4);
        putInt (bytes, offset, bits);
    }

    void appendFloats (Bytes& bytes, const std::vector<float>& values)
    {
        // The old size must be taken before the resize, since it is where the new floats begin.
        // Resizing once here means putFloat never has to grow the buffer.
        const size_t start = bytes.size();
        bytes.resize (start + 4 * values.size());
        for (size_t i = 0; i < values.size(); ++i)
            putFloat (bytes, start + 4 * i, values[i]);
    }

    Bytes header (const HeaderFields& f)
    {
        Bytes h (tableHeaderSize, 0);
        // A shorter name is followed by the buffer's zeros; one of 128 bytes or more fills the
        // field and has no terminating NUL.
        std::memcpy (h.data(), f.name.data(), std::min<size_t> (f.name.size(), 128));
        putInt (h, 128, f.version);
        putFloat (h, 132, f.zero);
        putInt (h, 136, f.at136);
        putInt (h, 140, f.at140);
        putInt (h, 144, f.at144);
        putFloat (h, 148, f.at148);
        putFloat (h, 152, f.at152);
        putFloat (h, 156, f.at156);
        putFloat (h, 160, f.at160);
        return h;
    }

    Bytes outputTable (const std::string& storedName, float min, float max, const std::vector<float>& values)
    {
        HeaderFields f;
        f.name = storedName;
        f.at136 = f.at144 = (std::int32_t) values.size();
        f.at148 = min;
        f.at152 = max;
        auto bytes = header (f);
        appendFloats (bytes, values);
        return bytes;
    }

    Bytes squareOutputTable (const std::string& storedName, float min, float max, int side,
                             const std::vector<float>& values)
    {
        HeaderFields f;
        f.name = storedName;
        f.at136 = side;
        // The product is an int, so side must not exceed 46340. A side of 65 gives a count of
        // 4225, which values must hold.
        f.at144 = side * side;
        f.at148 = min;
        f.at152 = max;
        auto bytes = header (f);
        appendFloats (bytes, values);
        return bytes;
    }

    Bytes pcaMeta (const std::string& storedName, float xmin, float xmax, int nx, float ymin, float ymax, int ny)
    {
        HeaderFields f;
        f.name = storedName;
        f.at136 = nx;
        f.at140 = ny;
        f.at148 = ymin;
        f.at152 = ymax;
        f.at156 = xmin;
        f.at160 = xmax;
        return header (f);
    }

    Bytes pcaData (const PcaOutput& output1, const PcaOutput& output2)
    {
        Bytes bytes;
        // No marker separates the two outputs, so a reader has to work out where the second begins
        // from the grid size in the meta file.
        for (const auto* o : { &output1, &output2 })
        {
            appendFloats (bytes, o->bias);
            appendFloats (bytes, o->weights);
            appendFloats (bytes, o->components);
        }
        return bytes;
    }

    Bytes pca4Meta (const std::string& storedName, float xMin, float xMax, int nx, float yMin, float yMax, int ny,
                    const char (&kind)[5])
    {
        Bytes h (pca4HeaderSize, 0);
        std::memcpy (h.data(), storedName.data(), std::min<size_t> (storedName.size(), 128));
        std::memcpy (h.data() + 128, kind, 5);
        putFloat (h, 164, 0.0f);
        putInt (h, 168, nx);
        putInt (h, 172, ny);
        putFloat (h, 180, xMin);
        putFloat (h, 184, xMax);
        putFloat (h, 188, yMin);
        putFloat (h, 192, yMax);
        return h;
    }

    Bytes pca4Data (const std::vector<float>& bias, const std::vector<float>& weights,
                    const std::vector<float>& components)
    {
        Bytes bytes;
        appendFloats (bytes, bias);
        appendFloats (bytes, weights);
        appendFloats (bytes, components);
        return bytes;
    }

    Bytes cabinetFile (const std::string& tag, int version, const std::vector<std::vector<float>>& responses)
    {
        Bytes bytes (cabinetHeaderSize, 0);
        // Stopping at 127 keeps byte 127 zero, so the tag is NUL-terminated however long it is.
        std::memcpy (bytes.data(), tag.data(), std::min<size_t> (tag.size(), 127));
        putInt (bytes, 128, version);
        putInt (bytes, 132, cabinetResponses);
        putInt (bytes, 136, cabinetResponseLength);
        putInt (bytes, 140, (std::int32_t) cabinetRate);
        bytes.reserve (cabinetFileSize);
        for (int r = 0; r < cabinetResponses; ++r)
        {
            // Short responses are padded with zeros, long ones cut, missing ones written as
            // silence and extra ones ignored. The file is therefore 152 + 12 * 8192 * 4 = 393368
            // bytes for any input.
            std::vector<float> response (cabinetResponseLength, 0.0f);
            if (r < (int) responses.size())
                std::copy_n (responses[(size_t) r].begin(),
                             std::min<size_t> (responses[(size_t) r].size(), cabinetResponseLength), response.begin());
            appendFloats (bytes, response);
        }
        return bytes;
    }
}

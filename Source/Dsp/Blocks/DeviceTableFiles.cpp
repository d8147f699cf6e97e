#include "Dsp/Blocks/DeviceTableFiles.h"

#include "Platform/PlatformPaths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace DeviceTables
{
    namespace
    {
        std::int32_t readInt (const unsigned char* p) noexcept
        {
            const std::uint32_t u = (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8)
                                    | ((std::uint32_t) p[2] << 16) | ((std::uint32_t) p[3] << 24);
            std::int32_t v;
            std::memcpy (&v, &u, sizeof (v));
            return v;
        }

        float readFloat (const unsigned char* p) noexcept
        {
            const std::int32_t bits = readInt (p);
            float v;
            std::memcpy (&v, &bits, sizeof (v));
            return v;
        }

        void readField (const unsigned char* p, std::int32_t& field) noexcept { field = readInt (p); }
        void readField (const unsigned char* p, float& field) noexcept { field = readFloat (p); }

        // Consecutive 4-byte little-endian fields from p on, in order.
        template <class... Field>
        void readFields (const unsigned char* p, Field&... fields) noexcept
        {
            int at = 0;
            (readField (p + 4 * at++, fields), ...);
        }
    }

    LookupTableHeader decodeHeader (const void* bytes) noexcept
    {
        const auto* p = static_cast<const unsigned char*> (bytes);
        LookupTableHeader h;
        std::memcpy (h.name, p, nameFieldSize);
        readFields (p + 128, h.version, h.zero, h.points, h.columns, h.count, h.min, h.max, h.spare1, h.spare2);
        return h;
    }

    Pca4MetaHeader decodePca4Header (const void* bytes) noexcept
    {
        const auto* p = static_cast<const unsigned char*> (bytes);
        Pca4MetaHeader h;
        std::memcpy (h.name, p, nameFieldSize);
        std::memcpy (h.kind, p + 128, sizeof (h.kind));
        readFields (p + 164, h.zero, h.nx, h.ny);
        readFields (p + 180, h.xMin, h.xMax, h.yMin, h.yMax);
        return h;
    }

    bool nameMatches (const char (&field)[nameFieldSize], const char* expectedName) noexcept
    {
        if (expectedName == nullptr)
            return false;
        const auto length = std::strlen (expectedName);
        if (length >= (std::size_t) nameFieldSize)
            return false;
        return std::memcmp (field, expectedName, length + 1) == 0; // includes the NUL
    }

    bool headerPasses (const LookupTableHeader& header, const char* expectedName) noexcept
    {
        return nameMatches (header.name, expectedName) && header.version == 1 && header.zero == 0.0f;
    }

    bool usableAxis (float min, float max, int n) noexcept
    {
        if (n < 2 || ! std::isfinite (min) || ! std::isfinite (max) || ! (min < max))
            return false;
        const float span = max - min;
        const float scale = (float) (n - 1) / span;
        return std::isfinite (span) && std::isfinite (scale) && scale > 0.0f;
    }

    bool checkOutputTableHeader (const void* headerBytes, std::int64_t totalSize, const char* expectedName,
                                 LookupTableHeader& header) noexcept
    {
        if (headerBytes == nullptr || totalSize < headerSize)
            return false;
        const auto decoded = decodeHeader (headerBytes);
        if (! headerPasses (decoded, expectedName))
            return false;
        if (decoded.count < 2 || decoded.count > maxValues || ! usableAxis (decoded.min, decoded.max, decoded.count))
            return false;
        if (totalSize != headerSize + (std::int64_t) decoded.count * (std::int64_t) sizeof (float))
            return false;
        header = decoded;
        return true;
    }

    bool valuesUsable (const float* values, std::int64_t count) noexcept
    {
        for (std::int64_t i = 0; i < count; ++i)
            if (! (std::abs (values[i]) <= maxOutput)) // false for NaN too
                return false;
        return true;
    }

    bool pcaUsable (const float* components, const float* weights, const float* bias, int numComponents,
                    int cells) noexcept
    {
        if (! valuesUsable (bias, rateColumns) || ! valuesUsable (weights, numComponents * rateColumns))
            return false;
        double largest[4] = {};
        if (numComponents < 1 || numComponents > 4)
            return false;
        for (int k = 0; k < numComponents; ++k)
        {
            const float* plane = components + (std::int64_t) k * cells;
            float m = 0.0f;
            for (int i = 0; i < cells; ++i)
            {
                const float a = std::abs (plane[i]);
                if (! (a <= maxOutput))
                    return false;
                m = std::max (m, a);
            }
            largest[k] = m;
        }
        for (int r = 0; r < rateColumns; ++r)
        {
            double bound = std::abs ((double) bias[r]);
            for (int k = 0; k < numComponents; ++k)
                bound += std::abs ((double) weights[k * rateColumns + r]) * largest[k];
            if (! (bound <= (double) maxOutput))
                return false;
        }
        return true;
    }

    juce::File tableFile (const juce::String& fileName)
    {
        return Platform::lookUpTableFolder().getChildFile (fileName);
    }

    namespace
    {
        // Opens a table file for reading; null when it is not an existing,
        // readable file.
        std::unique_ptr<juce::FileInputStream> openTable (const juce::File& file)
        {
            if (! file.existsAsFile())
                return nullptr;
            auto stream = std::make_unique<juce::FileInputStream> (file);
            if (! stream->openedOk())
                return nullptr;
            return stream;
        }

        bool readBytes (juce::InputStream& stream, void* destination, std::int64_t numBytes)
        {
            auto* out = static_cast<char*> (destination);
            while (numBytes > 0)
            {
                const int chunk = (int) juce::jmin<std::int64_t> (numBytes, 1 << 28);
                if (stream.read (out, chunk) != chunk)
                    return false;
                out += chunk;
                numBytes -= chunk;
            }
            return true;
        }

        bool readFloats (juce::InputStream& stream, float* destination, std::int64_t numFloats)
        {
            if (! readBytes (stream, destination, numFloats * (std::int64_t) sizeof (float)))
                return false;
#if JUCE_BIG_ENDIAN
            for (std::int64_t i = 0; i < numFloats; ++i)
            {
                std::uint32_t bits;
                std::memcpy (&bits, destination + i, sizeof (bits));
                bits = juce::ByteOrder::swap (bits);
                std::memcpy (destination + i, &bits, sizeof (bits));
            }
#endif
            return true;
        }

        // Opens a table file and reads its first `size` bytes; null when it
        // cannot. The stream is left just after them.
        std::unique_ptr<juce::FileInputStream> openWithHeader (const juce::File& file, unsigned char* bytes, int size)
        {
            auto stream = openTable (file);
            if (stream == nullptr || ! readBytes (*stream, bytes, size))
                return nullptr;
            return stream;
        }

        // The header check shared by the one-dimensional and ".meta" reads:
        // the stream is left just after the header.
        std::unique_ptr<juce::FileInputStream> openCheckedTable (const juce::File& file, LookupTableHeader& header,
                                                                 bool oneDimensional)
        {
            unsigned char bytes[headerSize];
            auto stream = openWithHeader (file, bytes, headerSize);
            if (stream == nullptr)
                return nullptr;
            const auto name = file.getFileName();
            if (oneDimensional)
                return checkOutputTableHeader (bytes, stream->getTotalLength(), name.toRawUTF8(), header) ? std::move (stream) : nullptr;
            header = decodeHeader (bytes);
            return headerPasses (header, name.toRawUTF8()) ? std::move (stream) : nullptr;
        }

        bool usableGrid (int nx, int ny)
        {
            return nx >= 2 && ny >= 2 && (std::int64_t) nx * (std::int64_t) ny <= maxCells;
        }

        // The two axes of a grid table, whichever header they come from.
        struct GridAxes
        {
            float xMin, xMax;
            int nx;
            float yMin, yMax;
            int ny;
        };

        // Hands the axes over only when the grid and both axes are usable.
        bool takeGrid (const GridAxes& g, float& xMin, float& xMax, int& nx, float& yMin, float& yMax, int& ny)
        {
            if (! usableGrid (g.nx, g.ny) || ! usableAxis (g.xMin, g.xMax, g.nx) || ! usableAxis (g.yMin, g.yMax, g.ny))
                return false;
            xMin = g.xMin;
            xMax = g.xMax;
            nx = g.nx;
            yMin = g.yMin;
            yMax = g.yMax;
            ny = g.ny;
            return true;
        }

        // The bytes of a file of `sets` component sets over `order`
        // components: per set the bias row, the weight rows, then the
        // component planes of the grid.
        std::int64_t pcaFileLength (int sets, int order, int cells)
        {
            const std::int64_t oneSet = rateColumns + order * rateColumns + order * (std::int64_t) cells;
            return sets * oneSet * (std::int64_t) sizeof (float);
        }

        bool readPcaSet (juce::InputStream& stream, float* components, float* weights, float* bias, int order,
                         int cells)
        {
            return readFloats (stream, bias, rateColumns) && readFloats (stream, weights, order * rateColumns)
                   && readFloats (stream, components, order * (std::int64_t) cells);
        }

        // Where one component set of a file goes.
        struct PcaSet
        {
            float* components;
            float* weights;
            float* bias;
        };

        // A file of Sets component sets over `order` components on a grid
        // of `cells`: every set read, then every set checked usable.
        template <int Sets>
        bool readPcaFile (const juce::File& file, const PcaSet (&sets)[Sets], int order, int cells)
        {
            if (cells < 4 || cells > maxCells)
                return false;
            for (const auto& set : sets)
                if (set.components == nullptr || set.weights == nullptr || set.bias == nullptr)
                    return false;
            auto stream = openTable (file);
            if (stream == nullptr || stream->getTotalLength() != pcaFileLength (Sets, order, cells))
                return false;
            for (const auto& set : sets)
                if (! readPcaSet (*stream, set.components, set.weights, set.bias, order, cells))
                    return false;
            for (const auto& set : sets)
                if (! pcaUsable (set.components, set.weights, set.bias, order, cells))
                    return false;
            return true;
        }
    }
}

bool readLookUpTableHeader (const juce::File& file, float& min, float& max, int& count)
{
    DeviceTables::LookupTableHeader header;
    auto stream = DeviceTables::openCheckedTable (file, header, true);
    if (stream == nullptr)
        return false;
    min = header.min;
    max = header.max;
    count = header.count;
    return true;
}

bool readLookUpTableValues (const juce::File& file, float* values, int count)
{
    DeviceTables::LookupTableHeader header;
    auto stream = DeviceTables::openCheckedTable (file, header, true);
    if (stream == nullptr || values == nullptr)
        return false;
    // Never more values than the header promises (and the file then holds).
    if (count < 2 || count > header.count)
        return false;
    return DeviceTables::readFloats (*stream, values, count) && DeviceTables::valuesUsable (values, count);
}

bool readPcaTableMeta (const juce::File& file, float& xmin, float& xmax, int& nx,
                       float& ymin, float& ymax, int& ny)
{
    DeviceTables::LookupTableHeader header;
    auto stream = DeviceTables::openCheckedTable (file, header, false);
    if (stream == nullptr)
        return false;
    return DeviceTables::takeGrid ({ header.spare1, header.spare2, header.points, header.min, header.max, header.columns },
                                   xmin, xmax, nx, ymin, ymax, ny);
}

bool readPcaTableData (const juce::File& file, float* components1, float* weights1, float* bias1,
                       float* components2, float* weights2, float* bias2, int cells)
{
    const DeviceTables::PcaSet sets[] = { { components1, weights1, bias1 }, { components2, weights2, bias2 } };
    return DeviceTables::readPcaFile (file, sets, 2, cells);
}

bool readPca4TableMeta (const juce::File& file, float& xMin, float& xMax, int& nx,
                        float& yMin, float& yMax, int& ny)
{
    using namespace DeviceTables;
    unsigned char bytes[pca4HeaderSize];
    if (openWithHeader (file, bytes, pca4HeaderSize) == nullptr)
        return false;
    const auto header = decodePca4Header (bytes);
    static const char kind[5] = { 'P', 'C', 'A', '4', '\0' };
    if (! nameMatches (header.name, file.getFileName().toRawUTF8()) || ! (header.zero == 0.0f)
        || std::memcmp (header.kind, kind, sizeof (kind)) != 0)
        return false;
    return takeGrid ({ header.xMin, header.xMax, header.nx, header.yMin, header.yMax, header.ny }, xMin, xMax, nx, yMin,
                     yMax, ny);
}

bool readPca4TableData (const juce::File& file, float* components, float* weights, float* bias, int cells)
{
    const DeviceTables::PcaSet sets[] = { { components, weights, bias } };
    return DeviceTables::readPcaFile (file, sets, 4, cells);
}

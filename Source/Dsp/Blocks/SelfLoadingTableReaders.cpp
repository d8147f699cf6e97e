/*
 * Loads a named table into a spare buffer and makes it current in a separate step, so a load never
 * writes over the table being read. Naming comes first: it sizes the buffers and marks the rate as
 * unknown when a new load is due. The update then loads if the rate differs, and the swap
 * publishes that buffer together with its geometry. File tables and tables stored in the program
 * pass the same header check, which also yields the geometry.
 */
#include "Dsp/Blocks/SelfLoadingTableReaders.h"

#include "Dsp/Blocks/DeviceTableFiles.h"

#include <algorithm>
#include <cstring>

NL1TableReader::NL1TableReader() = default;

// current owns nothing: it points into one of the buffers, which free themselves, or into a stored
// image.
NL1TableReader::~NL1TableReader()
{
    current = nullptr;
}

void NL1TableReader::allocateBuffers (int count)
{
    // Until current is set again below, it may point into a freed buffer, so no lookup may run
    // during this call.
    bufferA.reset (new float[(size_t) count]);
    bufferB.reset (new float[(size_t) count]);
    std::fill (bufferA.get(), bufferA.get() + count, 0.0f);
    std::fill (bufferB.get(), bufferB.get() + count, 0.0f);
    capacity = count;
    buffersUnallocated = false;

    // Both buffers read as the zero table until a load is swapped in; the
    // next load goes into B while A is current.
    Geometry zero;
    zero.set (2, dimensions() == 2 ? 4 : 2, -1.0f, 1.0f);
    geometryA = geometryB = currentGeometry = zero;
    current = bufferA.get();
    nextBufferIsA = false;
    swapPending = false;
}

bool NL1TableReader::setTableName (const juce::String& tableName, bool probeOnly)
{
    if (tableName != name)
        effectiveRate = -1.0f; // a new name is loaded at the next update, whatever the rate
    name = tableName;
    const int count = readTableSize (name);

    if (count > 0)
    {
        tableFound = true;
        if (probeOnly)
            return true;
        // A table of another size gets buffers of its own size: a load never
        // writes past the end of a buffer.
        if (buffersUnallocated || count != capacity)
        {
            allocateBuffers (count);
            // The new buffers hold zeros, so even the same name at the same rate has to load
            // again.
            effectiveRate = -1.0f;
        }
        // When the size is unchanged, the previous table stays current until the next update and
        // swap.
        return true;
    }

    tableFound = false;
    if (probeOnly)
        return false;

    // Nothing answers to this name: a zero table over -1..+1.
    Geometry zero;
    zero.set (2, dimensions() == 2 ? 4 : 2, -1.0f, 1.0f);
    if (buffersUnallocated)
        allocateBuffers (zero.count);
    // Clears the full capacity, since buffers kept from an earlier name may still hold its values.
    std::fill (bufferA.get(), bufferA.get() + capacity, 0.0f);
    std::fill (bufferB.get(), bufferB.get() + capacity, 0.0f);
    geometryA = geometryB = currentGeometry = zero;
    current = bufferA.get();
    nextBufferIsA = false;
    swapPending = false;
    return false;
}

void NL1TableReader::update()
{
    const float rate = RateBands::tableEffectiveRate (sampleRate, oversamplingExponent);
    if (rate == effectiveRate)
        return;
    if (! buffersUnallocated)
    {
        float* destination = nextBufferIsA ? bufferA.get() : bufferB.get();
        Geometry& geometry = nextBufferIsA ? geometryA : geometryB;
        // A failed load also cancels a swap still pending from an earlier update, because it may
        // have overwritten that same buffer.
        swapPending = loadTable (name, destination, capacity, geometry);
    }
    // Recorded even when the load failed, so the next attempt waits for another rate or for
    // setTableName to reset this.
    effectiveRate = rate;
}

void NL1TableReader::swapTables()
{
    if (! swapPending)
        return;
    current = nextBufferIsA ? bufferA.get() : bufferB.get();
    currentGeometry = nextBufferIsA ? geometryA : geometryB;
    swapPending = false;
    // From the start: A is current, the load fills B, the swap makes B current, and the flag now
    // sends the next load to A.
    nextBufferIsA = ! nextBufferIsA;
}

bool NL1TableReader::parseHeader (const void* headerBytes, std::int64_t totalSize, const juce::String& tableName,
                                  Geometry& geometry) const
{
    DeviceTables::LookupTableHeader header;
    const auto fileName = tableName + "Output.dat";
    if (! DeviceTables::checkOutputTableHeader (headerBytes, totalSize, fileName.toRawUTF8(), header))
        return false;
    const int n = header.points;
    // The product is taken in 64 bits, as n = 50000 would overflow an int. A 513-point axis needs
    // 513 * 513 = 263169 entries; n >= 2 also refuses a negative n whose square happens to match.
    const bool shapeMatches = dimensions() == 2 ? (n >= 2 && (std::int64_t) n * n == header.count) : n == header.count;
    if (! shapeMatches || ! DeviceTables::usableAxis (header.min, header.max, n))
        return false;
    geometry.set (n, header.count, header.min, header.max);
    return true;
}

bool NL1TableReader::loadTable (const juce::String& tableName, float* destination, int destinationCapacity,
                                Geometry& geometry)
{
    // "<name>Output.dat" in the library folder of device tables.
    const auto file = DeviceTables::tableFile (tableName + "Output.dat");
    if (tableName.isEmpty() || destination == nullptr || ! file.existsAsFile())
        return false;
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return false;
    Geometry loaded;
    // The capacity came from an earlier read of the header, and the file may have been replaced
    // since, so the count is checked again before the copy.
    if (! parseHeader (data.getData(), (std::int64_t) data.getSize(), tableName, loaded) || loaded.count > destinationCapacity)
        return false;
    std::memcpy (destination, static_cast<const char*> (data.getData()) + DeviceTables::headerSize,
                 (size_t) loaded.count * sizeof (float));
    // The buffer written is the one not in use: a refused table never becomes current.
    if (! DeviceTables::valuesUsable (destination, loaded.count))
        return false;
    // Set last, so a refused table leaves the caller's geometry as it was, even though destination
    // may already be overwritten.
    geometry = loaded;
    return true;
}

int NL1TableReader::readTableSize (const juce::String& tableName)
{
    const auto file = DeviceTables::tableFile (tableName + "Output.dat");
    if (tableName.isEmpty() || ! file.existsAsFile())
        return 0;
    juce::FileInputStream stream (file);
    unsigned char header[DeviceTables::headerSize];
    if (! stream.openedOk() || stream.read (header, DeviceTables::headerSize) != DeviceTables::headerSize)
        return 0;
    Geometry geometry;
    // Only the header is read, with the file's full length to check it against. Unusable values
    // are therefore found later, in loadTable.
    return parseHeader (header, stream.getTotalLength(), tableName, geometry) ? geometry.count : 0;
}

bool NL1TableReader::loadStoredTable (const StoredDeviceTables::Image& image, const char* ownName,
                                      const juce::String& tableName, float* destination, int destinationCapacity,
                                      Geometry& geometry) const
{
    if (tableName != ownName || destination == nullptr)
        return false;
    Geometry loaded;
    if (! parseHeader (image.bytes, (std::int64_t) image.size, tableName, loaded) || loaded.count > destinationCapacity)
        return false;
    std::memcpy (destination, image.bytes + DeviceTables::headerSize, (size_t) loaded.count * sizeof (float));
    geometry = loaded;
    return true;
}

int NL1TableReader::storedTableSize (const StoredDeviceTables::Image& image, const char* ownName,
                                     const juce::String& tableName) const
{
    // For a reader of a stored table, any other name ends here with 0, which makes the base
    // setTableName fall back to the zero table.
    if (tableName != ownName)
        return 0;
    Geometry geometry;
    return parseHeader (image.bytes, (std::int64_t) image.size, tableName, geometry) ? geometry.count : 0;
}

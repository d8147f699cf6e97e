#pragma once

// Table readers that own their tables and load them by name: NL1TableReader
// (a 1-D curve, linear interpolation) and NL1TableReaderB (a square 2-D table
// of two inputs on one common axis, bilinear). Each keeps two buffers and
// loads into the one not in use, so a reload never disturbs the table being
// read; swapTables makes the freshly loaded buffer current. The geometry goes
// with its buffer and becomes current with it.
//
// The base classes read "<name>Output.dat" from the library folder of device
// tables. The compressor side chains use the three subclasses whose tables are
// stored in the program (StoredDeviceTables.h) and can never be missing:
//   BossTransistorBTableReader  "TransistorB"  2049 points over -9..+9
//   BossTransistorCTableReader  "TransistorC"  2049 points over -9..+9
//   DODTABBDTableReader         "TABBD"        513 x 513 points over -9..+9
//
// A name that no table answers to gives a zero table over -1..+1 (output 0).
// Naming, updating and swapping happen in the owner's sample-rate set-up,
// before processing resumes; lookups run on the audio thread afterwards.

#include "Dsp/Blocks/DeviceTableFiles.h"
#include "Dsp/Blocks/StoredDeviceTables.h"
#include "Dsp/Blocks/TableReaders.h"

#include <juce_core/juce_core.h>

#include <memory>

class NL1TableReader : public ModuleBase
{
public:
    // n points per axis over minimum..maximum (at first 2 over -1..+1);
    // count entries (n, or n*n).
    struct Geometry : TableLookup::Axis
    {
        int count = 2;

        Geometry() noexcept { Axis::set (-1.0f, 1.0f, 2); }

        void set (int n, int entries, float min, float max) noexcept
        {
            Axis::set (min, max, n);
            count = entries;
        }
    };

    NL1TableReader();
    ~NL1TableReader() override;

    void clearState() override { }
    void initialise() override { swapPending = false; }

    // When the effective rate changed: loads the named table into the buffer
    // not in use.
    void update() override;

    void processStereo (double& left, double& right) override
    {
        left = lookup (left);
        right = lookup (right);
    }
    void processMono (double& sample) override { sample = lookup (sample); }

    // Names the table and prepares the buffers; returns whether a table of
    // that name exists. probeOnly only asks.
    virtual bool setTableName (const juce::String& tableName, bool probeOnly);

    // Makes a buffer loaded since the last swap current.
    virtual void swapTables();

    virtual void setOversampling (int exponent) { oversamplingExponent = exponent; }

    // Reads the named table into destination (capacity floats) and its
    // geometry into `geometry`; false when missing, broken or too large.
    virtual bool loadTable (const juce::String& tableName, float* destination, int capacity, Geometry& geometry);

    // The entry count of the named table, 0 when there is none.
    virtual int readTableSize (const juce::String& tableName);

    // State, for tests and owners.
    const juce::String& getTableName() const noexcept { return name; }
    bool isTableFound() const noexcept { return tableFound; }
    const float* getCurrentTable() const noexcept { return current; }
    const Geometry& getGeometry() const noexcept { return currentGeometry; }
    float getEffectiveRate() const noexcept { return effectiveRate; }
    // The bytes of the reader's own buffers (a stored table's reader owns
    // none while it reads the program's copy).
    std::size_t getOwnedBytes() const noexcept { return buffersUnallocated ? 0 : 2 * (std::size_t) capacity * sizeof (float); }

protected:
    // 1 for a curve, 2 for a square table.
    virtual int dimensions() const noexcept { return 1; }

    // Checks an "Output.dat" header of totalSize bytes for tableName and
    // derives the geometry (a curve needs points == count, a square table
    // points * points == count); false when it cannot be used.
    bool parseHeader (const void* headerBytes, std::int64_t totalSize, const juce::String& tableName,
                      Geometry& geometry) const;

    // loadTable and readTableSize for a table stored in the program, which
    // answers only to ownName.
    bool loadStoredTable (const StoredDeviceTables::Image& image, const char* ownName, const juce::String& tableName,
                          float* destination, int capacity, Geometry& geometry) const;
    int storedTableSize (const StoredDeviceTables::Image& image, const char* ownName, const juce::String& tableName) const;

    double lookup (double x) const noexcept
    {
        if (current == nullptr)
            return 0.0;
        const auto& g = currentGeometry;
        return TableLookup::linear (current, g.lastIndex, (x - (double) g.minimum) * (double) g.scale);
    }

    juce::String name;
    bool buffersUnallocated = true;
    std::unique_ptr<float[]> bufferA, bufferB;
    int capacity = 0;
    Geometry geometryA, geometryB, currentGeometry;
    bool nextBufferIsA = false;
    bool tableFound = false;
    int oversamplingExponent = 0;
    float effectiveRate = -1.0f;
    bool swapPending = false;
    const float* current = nullptr;

private:
    void allocateBuffers (int count);
};

class NL1TableReaderB : public NL1TableReader
{
public:
    // The one-input forms do nothing.
    void processStereo (double&, double&) override { }
    void processMono (double&) override { }

    // (x, y) replaces x; y is read only.
    virtual void processMono2D (double& x, const double& y) { x = lookup2D (x, y); }
    virtual void processStereo2D (double& x1, double& x2, const double& y1, const double& y2)
    {
        x1 = lookup2D (x1, y1);
        x2 = lookup2D (x2, y2);
    }

protected:
    int dimensions() const noexcept override { return 2; }

    double lookup2D (double x, double y) const noexcept
    {
        if (current == nullptr)
            return 0.0;
        const auto& g = currentGeometry;
        const auto ax = TableLookup::locate ((x - (double) g.minimum) * (double) g.scale, g.lastIndex);
        const auto ay = TableLookup::locate ((y - (double) g.minimum) * (double) g.scale, g.lastIndex);
        const int n = g.points;
        const double fx = ax.fraction, fy = ay.fraction;
        return (double) current[ax.i1 * n + ay.i0] * fx * (1.0 - fy)
               + (double) current[ax.i0 * n + ay.i0] * (1.0 - fx) * (1.0 - fy)
               + (double) current[ax.i0 * n + ay.i1] * (1.0 - fx) * fy
               + (double) current[ax.i1 * n + ay.i1] * fx * fy;
    }
};

// A reader of one table set stored in the program: the set and the name it
// answers to are its row, the interpolation comes from Base. The stored
// table never changes, so the reader reads it where it lies in the program
// instead of copying it into the two buffers a reload needs: every reader in
// the process shares the one copy (the opto's 513 x 513 table is 1 MB, and
// two buffers of it per instance were 2.1 MB). Naming, updating and swapping
// keep their sequence: the table becomes current at the swap after the
// update that finds a new effective rate. Other names fall back to the base
// reader (the zero table).
template <class Base, StoredDeviceTables::Image (*storedSet)() noexcept, const char* ownName>
class StoredSetReader : public Base
{
public:
    bool setTableName (const juce::String& tableName, bool probeOnly) override
    {
        if (probeOnly || tableName != ownName)
        {
            if (! probeOnly)
                readsStored = false;
            return Base::setTableName (tableName, probeOnly);
        }
        if (tableName != this->name || ! readsStored)
            this->effectiveRate = -1.0f;
        this->name = tableName;
        const auto image = storedSet();
        readsStored = this->tableFound = this->parseHeader (image.bytes, (std::int64_t) image.size, tableName, storedGeometry);
        return this->tableFound;
    }

    void update() override
    {
        if (! readsStored)
        {
            Base::update();
            return;
        }
        const float rate = RateBands::tableEffectiveRate (this->sampleRate, this->oversamplingExponent);
        if (rate == this->effectiveRate)
            return;
        this->swapPending = true;
        this->effectiveRate = rate;
    }

    void swapTables() override
    {
        if (! readsStored)
        {
            Base::swapTables();
            return;
        }
        if (! this->swapPending)
            return;
        // The image holds the header, then the table's floats (aligned as
        // floats: the image is a struct of the two).
        this->current = reinterpret_cast<const float*> (storedSet().bytes + DeviceTables::headerSize);
        this->currentGeometry = storedGeometry;
        this->swapPending = false;
    }

    bool loadTable (const juce::String& tableName, float* destination, int capacity,
                    NL1TableReader::Geometry& geometry) override
    {
        return this->loadStoredTable (storedSet(), ownName, tableName, destination, capacity, geometry);
    }
    int readTableSize (const juce::String& tableName) override
    {
        return this->storedTableSize (storedSet(), ownName, tableName);
    }

private:
    bool readsStored = false;
    NL1TableReader::Geometry storedGeometry;
};

namespace StoredSetNames
{
    inline constexpr char transistorB[] = "TransistorB";
    inline constexpr char transistorC[] = "TransistorC";
    inline constexpr char tabbd[] = "TABBD";
}

class BossTransistorBTableReader
    : public StoredSetReader<NL1TableReader, &StoredDeviceTables::transistorB, StoredSetNames::transistorB>
{
};

class BossTransistorCTableReader
    : public StoredSetReader<NL1TableReader, &StoredDeviceTables::transistorC, StoredSetNames::transistorC>
{
};

class DODTABBDTableReader : public StoredSetReader<NL1TableReaderB, &StoredDeviceTables::tabbd, StoredSetNames::tabbd>
{
};

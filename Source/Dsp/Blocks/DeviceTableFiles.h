#pragma once

// Device-table files: the nonlinear devices (triodes, phase inverters, power
// tubes, diodes, transistors) are tables computed beforehand and installed in
// the library folder "LookUpTables". Three formats, all little-endian:
//
//  - "<id>Output.dat": a 164-byte LookupTableHeader, then `count` float32
//    values of a curve sampled uniformly from min to max (both included). A
//    square two-input table uses the same layout with `points` the side of the
//    grid and `count` its square.
//  - "<id>.meta" + "<id>.dat": a two-component table of two inputs and two
//    outputs. The ".meta" is one LookupTableHeader holding the geometry; the
//    ".dat" holds, per output, bias[8], weights[2][8] and two component planes
//    of nx*ny floats (cell (i, j) at i*ny + j).
//  - PCA4 pairs: a 196-byte Pca4MetaHeader in the ".meta" and, in the ".dat",
//    bias[8], weights[4][8] and four component planes.
//
// Every read checks the header (stored name equal to the file's own name,
// version 1, the zero marker equal to 0.0, the kind "PCA4" for PCA4 pairs) and
// refuses geometry that cannot be used (fewer than two points on an axis, a
// range that is empty, reversed or not finite, grids too large to hold) and
// files whose size is not the one their header (or, for a ".dat", its
// ".meta") gives. The values are checked too: a damaged copy must not reach
// the signal, so a table holding a value that is not finite, or that could
// give an output beyond maxOutput, is refused like a missing one. A header or
// size refusal writes nothing to the caller's outputs; a value refusal may
// leave the arrays written (the caller then holds no table). Arrays are never
// read or written beyond the sizes the header gives. The operations keep no
// state, take no lock and report nothing themselves: callers record the result.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace DeviceTables
{
    constexpr int headerSize = 164;
    constexpr int pca4HeaderSize = 196;
    constexpr int nameFieldSize = 128;
    constexpr int rateColumns = 8;

    // Upper limits on what a header may ask for (about 64 MB of floats).
    constexpr int maxValues = 1 << 24;
    constexpr int maxCells = 1 << 24;

    // The largest magnitude a table may give. The devices are voltages and
    // currents of tube, diode and transistor circuits: the library's largest
    // output stays below 2e5 (a curve's largest value near 1e3); an exponent
    // bit flipped high or a value from a hostile copy lies far beyond.
    constexpr float maxOutput = 1.0e6f;

    // Every value finite and within +-maxOutput.
    bool valuesUsable (const float* values, std::int64_t count) noexcept;

    // A PCA table (numComponents planes of `cells` floats, weights at
    // component * 8 + column, bias per column): every value finite and, at
    // every rate column, |bias| + sum of |weight| * max |component| within
    // maxOutput, so no cell can give more.
    bool pcaUsable (const float* components, const float* weights, const float* bias, int numComponents,
                    int cells) noexcept;

    // The fields of the 164-byte header, by offset. A one-dimensional file
    // uses points/columns/count/min/max; a ".meta" uses nx (136), ny (140),
    // ymin (148), ymax (152), xmin (156) and xmax (160).
    struct LookupTableHeader
    {
        char name[nameFieldSize] {};
        std::int32_t version = 0; // 128
        float zero = 0.0f;        // 132
        std::int32_t points = 0;  // 136 (nx)
        std::int32_t columns = 0; // 140 (ny)
        std::int32_t count = 0;   // 144
        float min = 0.0f;         // 148 (ymin)
        float max = 0.0f;         // 152 (ymax)
        float spare1 = 0.0f;      // 156 (xmin)
        float spare2 = 0.0f;      // 160 (xmax)
    };

    // The 196-byte header of a PCA4 ".meta" file.
    struct Pca4MetaHeader
    {
        char name[nameFieldSize] {};
        char kind[5] {};     // 128: "PCA4" and a NUL
        float zero = 0.0f;   // 164
        std::int32_t nx = 0; // 168
        std::int32_t ny = 0; // 172
        float xMin = 0.0f;   // 180
        float xMax = 0.0f;   // 184
        float yMin = 0.0f;   // 188
        float yMax = 0.0f;   // 192
    };

    // Decodes a header from its bytes (at least headerSize / pca4HeaderSize).
    LookupTableHeader decodeHeader (const void* bytes) noexcept;
    Pca4MetaHeader decodePca4Header (const void* bytes) noexcept;

    // The stored name equals expectedName byte for byte up to its NUL (case
    // matters); a name field without a NUL never matches.
    bool nameMatches (const char (&field)[nameFieldSize], const char* expectedName) noexcept;

    // Name, version 1 and the 0.0 marker (-0.0 passes, NaN fails).
    bool headerPasses (const LookupTableHeader& header, const char* expectedName) noexcept;

    // An axis of n points from min to max that a reader can index: n >= 2,
    // both ends finite, min < max, and the span and the index scale finite.
    bool usableAxis (float min, float max, int n) noexcept;

    // The header of an "Output.dat" file or image of `totalSize` bytes:
    // checks it against expectedName, its geometry (count >= 2 and within
    // maxValues, min < max) and that totalSize covers the header and all
    // `count` values, and no more. On success fills the header.
    bool checkOutputTableHeader (const void* headerBytes, std::int64_t totalSize, const char* expectedName,
                                 LookupTableHeader& header) noexcept;

    // The file of a table in the library folder (common application data,
    // "Halvex", "Libraries", "LookUpTables").
    juce::File tableFile (const juce::String& fileName);
}

// One-dimensional table file: min, max and count from its header.
bool readLookUpTableHeader (const juce::File& file, float& min, float& max, int& count);

// One-dimensional table file: `count` values (as delivered by
// readLookUpTableHeader) into values[0 .. count-1].
bool readLookUpTableValues (const juce::File& file, float* values, int count);

// Two-component ".meta": the geometry, in this argument order.
bool readPcaTableMeta (const juce::File& file, float& xmin, float& xmax, int& nx,
                       float& ymin, float& ymax, int& ny);

// Two-component ".dat": per output the components (2*cells floats), the
// weights (16) and the bias (8); cells = nx*ny from the ".meta".
bool readPcaTableData (const juce::File& file, float* components1, float* weights1, float* bias1,
                       float* components2, float* weights2, float* bias2, int cells);

// PCA4 ".meta": the geometry, in the order the diode reader takes it.
bool readPca4TableMeta (const juce::File& file, float& xMin, float& xMax, int& nx,
                        float& yMin, float& yMax, int& ny);

// PCA4 ".dat": components (4*cells floats), weights (32) and bias (8).
bool readPca4TableData (const juce::File& file, float* components, float* weights, float* bias, int cells);

#pragma once

// Byte images of the data-library file formats, written in one place for the
// library generator and for the tests (tests/support/DeviceTableWriter builds
// its tampered files on these). All numbers are little-endian whatever the
// machine: int32 two's complement and float32 IEEE 754.
//
//   "<id>Output.dat"  164-byte header (name, version 1, zero 0.0, points,
//                     columns 1, count, min, max, two spare floats), then
//                     count floats of a curve sampled uniformly min..max.
//   "<id>.meta"       the same 164-byte header holding a two-input grid:
//                     nx at 136, ny at 140, y range at 148/152 and x range at
//                     156/160 (note: the second axis' range comes first).
//   "<id>.dat"        per output (two of them): bias[8], weights[2][8]
//                     (component-major), components[2][nx*ny] (x-major).
//   PCA4 ".meta"      196-byte header: name, "PCA4" and a NUL at 128, zero at
//                     164, nx, ny at 168/172, x range at 180/184, y range at
//                     188/192.
//   PCA4 ".dat"       bias[8], weights[4][8], components[4][nx*ny].
//   Cabinet ".dat"    152-byte header (ours: tag and version), then two angle
//                     sets of six 8192-sample float responses at 96 kHz.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace DataLibrary
{
    using Bytes = std::vector<unsigned char>;

    constexpr int tableHeaderSize = 164;
    constexpr int pca4HeaderSize = 196;
    constexpr int rateColumns = 8;

    // The eight standard processing rates a rate column stands for.
    constexpr double standardRates[rateColumns] = { 44100.0, 48000.0, 88200.0, 96000.0,
                                                    176400.0, 192000.0, 352800.0, 384000.0 };

    void putInt (Bytes& bytes, size_t offset, std::int32_t value);
    void putFloat (Bytes& bytes, size_t offset, float value);
    void appendFloats (Bytes& bytes, const std::vector<float>& values);

    // Every field of the 164-byte header, by offset.
    struct HeaderFields
    {
        std::string name;
        std::int32_t version = 1;
        float zero = 0.0f;
        std::int32_t at136 = 0, at140 = 1, at144 = 0;
        float at148 = 0.0f, at152 = 0.0f, at156 = 0.0f, at160 = 0.0f;
    };
    Bytes header (const HeaderFields& fields);

    // A one-dimensional curve: header (points = count, columns 1) and values.
    Bytes outputTable (const std::string& storedName, float min, float max, const std::vector<float>& values);

    // A square two-input table in the one-dimensional layout: points = side,
    // count = side * side.
    Bytes squareOutputTable (const std::string& storedName, float min, float max, int side,
                             const std::vector<float>& values);

    // Two-component ".meta" and ".dat".
    Bytes pcaMeta (const std::string& storedName, float xmin, float xmax, int nx, float ymin, float ymax, int ny);

    struct PcaOutput
    {
        std::vector<float> bias, weights, components;
    };
    Bytes pcaData (const PcaOutput& output1, const PcaOutput& output2);

    // PCA4 ".meta" (kind normally "PCA4" and its NUL) and ".dat".
    Bytes pca4Meta (const std::string& storedName, float xMin, float xMax, int nx, float yMin, float yMax, int ny,
                    const char (&kind)[5] = "PCA4");
    Bytes pca4Data (const std::vector<float>& bias, const std::vector<float>& weights,
                    const std::vector<float>& components);

    // Cabinet microphone file: 152-byte header, then 12 responses of 8192
    // floats (angle set 0 responses 0..5, then angle set 1).
    constexpr int cabinetHeaderSize = 152;
    constexpr int cabinetResponseLength = 8192;
    constexpr int cabinetResponses = 12;
    constexpr size_t cabinetFileSize = cabinetHeaderSize + (size_t) cabinetResponses * cabinetResponseLength * 4;
    constexpr double cabinetRate = 96000.0;
    Bytes cabinetFile (const std::string& tag, int version, const std::vector<std::vector<float>>& responses);
}

#pragma once

// Writes device-table files in their three formats, for tests only: byte
// images that a test can tamper with, and files in a folder (by default the
// library folder of device tables, which the test main points at a sandbox).

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

namespace DeviceTableWriter
{
    using Bytes = std::vector<unsigned char>;

    void putInt (Bytes& bytes, size_t offset, std::int32_t value);
    void putFloat (Bytes& bytes, size_t offset, float value);
    void appendFloats (Bytes& bytes, const std::vector<float>& values);

    // The 164-byte header with every field given.
    struct HeaderFields
    {
        std::string name;
        std::int32_t version = 1;
        float zero = 0.0f;
        std::int32_t at136 = 0, at140 = 1, at144 = 0;
        float at148 = 0.0f, at152 = 0.0f, at156 = 0.0f, at160 = 0.0f;
    };
    Bytes header (const HeaderFields& fields);

    // "<id>Output.dat": header (points = count, columns 1) and the values.
    Bytes outputTable (const std::string& storedName, float min, float max, const std::vector<float>& values);

    // Square table: points = side, count = side * side.
    Bytes squareOutputTable (const std::string& storedName, float min, float max, int side,
                             const std::vector<float>& values);

    // Two-component ".meta" (nx, ny at 136/140, y range at 148/152, x range at 156/160).
    Bytes pcaMeta (const std::string& storedName, float xmin, float xmax, int nx, float ymin, float ymax, int ny);

    // Two-component ".dat": per output bias[8], weights[16], components[2*cells].
    struct PcaOutput
    {
        std::vector<float> bias, weights, components;
    };
    Bytes pcaData (const PcaOutput& output1, const PcaOutput& output2);

    // PCA4 ".meta" (196 bytes) and ".dat" (bias[8], weights[32], components[4*cells]).
    Bytes pca4Meta (const std::string& storedName, float xMin, float xMax, int nx, float yMin, float yMax, int ny,
                    const char (&kind)[5] = "PCA4");
    Bytes pca4Data (const std::vector<float>& bias, const std::vector<float>& weights,
                    const std::vector<float>& components);

    juce::File write (const juce::File& file, const Bytes& bytes);
    juce::File writeToLibrary (const juce::String& fileName, const Bytes& bytes);
}

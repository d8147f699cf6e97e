#pragma once

// The device tables one tube-table amp reads from the library folder,
// owned by the engine instance (each instance reads its own copy, once, when
// it is built) and lent to its chains.
//
//   curve     "<name>Output.dat": range (min, max), count and the values
//   curveFile a curve whose file name is given whole ("<name>", e.g. a
//             diode curve stored as "....dat"), read the same way
//   surface   "<name>.meta" + "<name>.dat": the two-input geometry and the
//             two principal-component sets (components, weights, bias)
//
// Loading is all or nothing, in the listed order: each file is read only
// when every earlier one was, and the first failure ends the loading (no
// later file is opened). A failed set lends nothing.

#include <memory>

enum class DeviceTableKind
{
    curve,
    surface,
    curveFile
};

struct DeviceTableFile
{
    const char* name; // without "Output.dat" / ".meta" / ".dat" (curveFile: the whole name)
    DeviceTableKind kind;
};

struct DeviceTable
{
    DeviceTableKind kind = DeviceTableKind::curve;

    // curve
    float min = 0.0f, max = 0.0f;
    int count = 0;
    std::unique_ptr<float[]> values;

    // surface: x is the input axis, y the state axis
    float xMin = 0.0f, xMax = 0.0f, yMin = 0.0f, yMax = 0.0f;
    int nx = 0, ny = 0;
    std::unique_ptr<float[]> components1, weights1, bias1, components2, weights2, bias2;
};

class DeviceTableSet
{
public:
    static constexpr int maxTables = 16;

    // Reads the files in order; true when every one of them loaded.
    bool load (const DeviceTableFile* files, int numFiles);

    bool isLoaded() const noexcept { return loaded; }
    // How many tables loaded before the first failure (all of them when loaded).
    int getNumLoaded() const noexcept { return numLoaded; }
    const DeviceTable& operator[] (int index) const noexcept { return tables[index]; }

private:
    static bool loadOne (const DeviceTableFile& file, DeviceTable& table);

    DeviceTable tables[maxTables];
    int numLoaded = 0;
    bool loaded = false;
};

#pragma once

// The device tables an engine or a stage reads from the library folder, read
// once, when it is built, and lent to its readers. A table is shared by every
// user in the process that reads the same files (SharedTables.h): a set
// holds its share, and a table is freed with the last user that holds it.
//
//   curve     "<name>Output.dat": range (min, max), count and the values
//   curveFile a curve whose file name is given whole ("<name>", e.g. a
//             diode curve stored as "....dat"), read the same way
//   surface   "<name>.meta" + "<name>.dat": the two-input geometry and the
//             two principal-component sets (components, weights, bias)
//   pca4      "<name>.meta" + "<name>.dat" of a diode: the two-input
//             geometry and one set of four components (components1,
//             weights1, bias1)
//
// Loading is all or nothing, in the listed order: each file is read only
// when every earlier one was, and the first failure ends the loading (no
// later file is opened). A failed set lends nothing.

#include <cstddef>
#include <memory>

enum class DeviceTableKind
{
    curve,
    surface,
    curveFile,
    pca4
};

struct DeviceTableFile
{
    const char* name; // without "Output.dat" / ".meta" / ".dat" (curveFile: the whole name)
    DeviceTableKind kind;
};

struct DeviceTable
{
    DeviceTableKind kind = DeviceTableKind::curve; // curveFile reads as curve

    // curve
    float min = 0.0f, max = 0.0f;
    int count = 0;
    std::unique_ptr<float[]> values;

    // surface and pca4: x is the input axis, y the state axis
    float xMin = 0.0f, xMax = 0.0f, yMin = 0.0f, yMax = 0.0f;
    int nx = 0, ny = 0;
    std::unique_ptr<float[]> components1, weights1, bias1, components2, weights2, bias2;

    // The bytes of its arrays.
    std::size_t bytes() const noexcept;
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
    // A table that loaded (index below getNumLoaded()).
    const DeviceTable& operator[] (int index) const noexcept { return *tables[index]; }

    // One table, shared with every other user of the same files; null when
    // its files are missing or refused. Out of the audio path.
    static std::shared_ptr<const DeviceTable> fetch (const DeviceTableFile& file);

private:
    static std::unique_ptr<DeviceTable> loadOne (const DeviceTableFile& file);

    std::shared_ptr<const DeviceTable> tables[maxTables];
    int numLoaded = 0;
    bool loaded = false;
};

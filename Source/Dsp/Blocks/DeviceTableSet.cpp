/*
 * Loads device tables into shared, read-only objects. load walks a file list in order and calls
 * fetch for each entry; fetch hands SharedTables a kind tag, the file paths and a loader. That
 * loader, loadOne, reads the header or meta first to learn the sizes, then allocates, then reads
 * the values. A null table ends the list.
 */
#include "Dsp/Blocks/DeviceTableSet.h"

#include "Dsp/Blocks/DeviceTableFiles.h"
#include "Dsp/Blocks/SharedTables.h"

#include <new>

namespace
{
    constexpr int components (DeviceTableKind kind) noexcept { return kind == DeviceTableKind::pca4 ? 4 : 2; }
    constexpr int sets (DeviceTableKind kind) noexcept { return kind == DeviceTableKind::pca4 ? 1 : 2; }

    // A curve named "abc" resolves to "abcOutput.dat", while a curveFile name is used untouched.
    juce::File curveFile (const DeviceTableFile& file)
    {
        const juce::String name (file.name);
        return DeviceTables::tableFile (file.kind == DeviceTableKind::curveFile ? name : name + "Output.dat");
    }

    bool allocate (std::unique_ptr<float[]>& array, std::size_t count)
    {
        array.reset (new (std::nothrow) float[count]);
        return array != nullptr;
    }
}

std::size_t DeviceTable::bytes() const noexcept
{
    if (kind == DeviceTableKind::curve)
        return (std::size_t) count * sizeof (float);
    const auto order = (std::size_t) components (kind);
    // The + 1 is the bias row beside the weights. With nx 3 and ny 4, a pca4 set holds 4 * 12
    // component values and 5 * rateColumns others.
    const std::size_t perSet = order * (std::size_t) nx * (std::size_t) ny
                               + (order + 1) * (std::size_t) DeviceTables::rateColumns;
    return (std::size_t) sets (kind) * perSet * sizeof (float);
}

std::unique_ptr<DeviceTable> DeviceTableSet::loadOne (const DeviceTableFile& file)
{
    auto t = std::make_unique<DeviceTable>();
    if (file.kind == DeviceTableKind::curve || file.kind == DeviceTableKind::curveFile)
    {
        const auto f = curveFile (file);
        // The order matters: the header supplies count, count sizes the array, and the array must
        // exist before values go into it. kind keeps its default, curve, for both curve kinds, and
        // bytes() relies on that.
        if (! readLookUpTableHeader (f, t->min, t->max, t->count) || ! allocate (t->values, (std::size_t) t->count)
            || ! readLookUpTableValues (f, t->values.get(), t->count))
            return nullptr;
        return t;
    }

    t->kind = file.kind;
    const juce::String name (file.name);
    const auto meta = DeviceTables::tableFile (name + ".meta"), data = DeviceTables::tableFile (name + ".dat");
    const bool pca4 = file.kind == DeviceTableKind::pca4;
    // The readers refuse unusable geometry and anything too large to hold.
    if (! (pca4 ? readPca4TableMeta (meta, t->xMin, t->xMax, t->nx, t->yMin, t->yMax, t->ny)
                : readPcaTableMeta (meta, t->xMin, t->xMax, t->nx, t->yMin, t->yMax, t->ny)))
        return nullptr;

    const int cells = t->nx * t->ny;
    const auto order = (std::size_t) components (file.kind);
    // A pca4 table goes round once and leaves the second trio null; a surface fills both.
    for (int set = 0; set < sets (file.kind); ++set)
        if (! allocate (set == 0 ? t->components1 : t->components2, order * (std::size_t) cells)
            || ! allocate (set == 0 ? t->weights1 : t->weights2, order * DeviceTables::rateColumns)
            || ! allocate (set == 0 ? t->bias1 : t->bias2, DeviceTables::rateColumns))
            return nullptr;

    const bool read = pca4 ? readPca4TableData (data, t->components1.get(), t->weights1.get(), t->bias1.get(), cells)
                           : readPcaTableData (data, t->components1.get(), t->weights1.get(), t->bias1.get(),
                                               t->components2.get(), t->weights2.get(), t->bias2.get(), cells);
    return read ? std::move (t) : nullptr;
}

std::shared_ptr<const DeviceTable> DeviceTableSet::fetch (const DeviceTableFile& file)
{
    const auto load = [&file] { return loadOne (file); };
    const juce::String name (file.name);
    switch (file.kind)
    {
        case DeviceTableKind::surface:
        case DeviceTableKind::pca4:
            // The tag separates the kinds because loadOne reads the same pair of file names
            // differently for each.
            return SharedTables::fetch<DeviceTable> (
                file.kind == DeviceTableKind::pca4 ? "pca4" : "surface",
                { DeviceTables::tableFile (name + ".meta"), DeviceTables::tableFile (name + ".dat") }, load);
        case DeviceTableKind::curve:
        case DeviceTableKind::curveFile:
            break;
    }
    // A curve named whole and one named by its id are one table when they
    // name the same file.
    return SharedTables::fetch<DeviceTable> ("curve", { curveFile (file) }, load);
}

bool DeviceTableSet::load (const DeviceTableFile* files, int numFiles)
{
    // Clearing first means an early return leaves isLoaded() false. If the third of five files
    // fails, numLoaded stays 2.
    loaded = false;
    numLoaded = 0;
    for (auto& table : tables)
        table.reset();
    if (numFiles > maxTables)
        return false;
    for (int i = 0; i < numFiles; ++i)
    {
        tables[i] = fetch (files[i]);
        if (tables[i] == nullptr)
            return false;
        ++numLoaded;
    }
    loaded = true;
    return true;
}

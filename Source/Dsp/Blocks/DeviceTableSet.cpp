#include "Dsp/Blocks/DeviceTableSet.h"

#include "Dsp/Blocks/DeviceTableFiles.h"

bool DeviceTableSet::loadOne (const DeviceTableFile& file, DeviceTable& t)
{
    const juce::String name (file.name);
    t.kind = file.kind == DeviceTableKind::surface ? DeviceTableKind::surface : DeviceTableKind::curve;
    if (t.kind == DeviceTableKind::curve)
    {
        const auto f = DeviceTables::tableFile (file.kind == DeviceTableKind::curveFile ? name : name + "Output.dat");
        if (! readLookUpTableHeader (f, t.min, t.max, t.count))
            return false;
        t.values.reset (new float[(size_t) t.count]);
        return readLookUpTableValues (f, t.values.get(), t.count);
    }

    if (! readPcaTableMeta (DeviceTables::tableFile (name + ".meta"), t.xMin, t.xMax, t.nx, t.yMin, t.yMax, t.ny))
        return false;
    const int cells = t.nx * t.ny;
    for (auto* planes : { &t.components1, &t.components2 })
        planes->reset (new float[(size_t) (2 * cells)]);
    for (auto* weights : { &t.weights1, &t.weights2 })
        weights->reset (new float[2 * DeviceTables::rateColumns]);
    for (auto* bias : { &t.bias1, &t.bias2 })
        bias->reset (new float[DeviceTables::rateColumns]);
    return readPcaTableData (DeviceTables::tableFile (name + ".dat"), t.components1.get(), t.weights1.get(),
                             t.bias1.get(), t.components2.get(), t.weights2.get(), t.bias2.get(), cells);
}

bool DeviceTableSet::load (const DeviceTableFile* files, int numFiles)
{
    loaded = false;
    numLoaded = 0;
    if (numFiles > maxTables)
        return false;
    for (int i = 0; i < numFiles; ++i)
    {
        if (! loadOne (files[i], tables[i]))
            return false;
        ++numLoaded;
    }
    loaded = true;
    return true;
}

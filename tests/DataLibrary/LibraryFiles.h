/*
 * Turns a catalogue row into paths inside the computed library and loads its tables into plain
 * structs for the tests to inspect. Paths build up in steps, from the common-data folder to the
 * libraries folder to the row's own folder and file name. The read overloads are chosen by the
 * struct passed in, so the caller must match it to the row's kind. Each reads the header or .meta
 * first, because the sizes found there set the buffers for the values. Separately, setRateColumn
 * puts a table reader on one of the eight standard rates.
 */
#pragma once

// The data library the test run computed (the CTest fixture writes it into
// the build tree), and its files read back through the program's readers.

#include "DataLibrary/Catalogue.h"
#include "Dsp/Blocks/DeviceTableFiles.h"

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <vector>

namespace LibraryFiles
{
    // The common-data folder: ctest names it (FDEK_TEST_DATA_LIBRARY); a
    // program started by hand finds it beside itself, where the build puts it.
    inline juce::File commonData()
    {
        // A variable that is set but empty counts as unset and falls through to the folder beside
        // the executable.
        if (const char* folder = std::getenv ("FDEK_TEST_DATA_LIBRARY"); folder != nullptr && *folder != 0)
            return juce::File (folder);
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("DataLibrary");
    }

    inline juce::File libraries()
    {
        return commonData().getChildFile ("Halvex").getChildFile ("Libraries");
    }

    // The index is not checked, so it must be below row.files().size(). For a pair, 0 is the .meta
    // file and 1 the data file.
    inline juce::File fileOf (const DataLibrary::Row& row, int index = 0)
    {
        return libraries().getChildFile (row.folder()).getChildFile (row.files()[(size_t) index]);
    }

    struct Curve
    {
        float min = 0.0f, max = 0.0f;
        int count = 0;
        std::vector<float> values;
    };

    // On false the struct may be partly filled and should not be used.
    inline bool read (const DataLibrary::Row& row, Curve& c)
    {
        const auto file = fileOf (row);
        if (! readLookUpTableHeader (file, c.min, c.max, c.count))
            return false;
        c.values.resize ((size_t) c.count);
        return readLookUpTableValues (file, c.values.data(), c.count);
    }

    struct Pca2
    {
        float xmin = 0.0f, xmax = 0.0f, ymin = 0.0f, ymax = 0.0f;
        int nx = 0, ny = 0;
        std::vector<float> components1, weights1, bias1, components2, weights2, bias2;
    };

    inline bool read (const DataLibrary::Row& row, Pca2& t)
    {
        if (! readPcaTableMeta (fileOf (row, 0), t.xmin, t.xmax, t.nx, t.ymin, t.ymax, t.ny))
            return false;
        const size_t cells = (size_t) t.nx * (size_t) t.ny;
        t.components1.resize (2 * cells);
        t.components2.resize (2 * cells);
        // Two weights and one bias for each of the eight rate columns, whatever the grid size.
        t.weights1.resize (16);
        t.weights2.resize (16);
        t.bias1.resize (8);
        t.bias2.resize (8);
        return readPcaTableData (fileOf (row, 1), t.components1.data(), t.weights1.data(), t.bias1.data(),
                                 t.components2.data(), t.weights2.data(), t.bias2.data(), (int) cells);
    }

    struct Pca4
    {
        float xmin = 0.0f, xmax = 0.0f, ymin = 0.0f, ymax = 0.0f;
        int nx = 0, ny = 0;
        std::vector<float> components, weights, bias;
    };

    inline bool read (const DataLibrary::Row& row, Pca4& t)
    {
        if (! readPca4TableMeta (fileOf (row, 0), t.xmin, t.xmax, t.nx, t.ymin, t.ymax, t.ny))
            return false;
        const size_t cells = (size_t) t.nx * (size_t) t.ny;
        t.components.resize (4 * cells);
        // Four components need four weights per rate column, hence 32, but still one bias each.
        t.weights.resize (32);
        t.bias.resize (8);
        return readPca4TableData (fileOf (row, 1), t.components.data(), t.weights.data(), t.bias.data(), (int) cells);
    }

    // The eight standard rates as a base rate and an oversampling exponent:
    // rate column r.
    struct RateSetting
    {
        float base;
        int exponent;
    };
    // Even columns start from 44100 and odd ones from 48000, and the exponent is column / 2:
    // column 5 is 48000 * 4 = 192000 Hz.
    constexpr RateSetting rateSettings[8] = { { 44100.0f, 0 }, { 48000.0f, 0 }, { 44100.0f, 1 }, { 48000.0f, 1 }, { 44100.0f, 2 }, { 48000.0f, 2 }, { 44100.0f, 3 }, { 48000.0f, 3 } };

    template <typename Reader>
    void setRateColumn (Reader& reader, int column)
    {
        reader.setSampleRate (rateSettings[column].base);
        reader.setOversampling (rateSettings[column].exponent);
        reader.update();
    }
}

#include <benchmark/benchmark.h>

#include "Dsp/Blocks/TableReaders.h"

#include <cmath>
#include <random>
#include <vector>

// Device-table lookups per sample at 48 kHz in blocks of 128: a 1-D tube curve
// (2049 points, linear) and 2-D principal-component tables (256 x 256 grid;
// the 2-component tube reader evaluates its signal and state tables, the
// 4-component diode reader one table), fed a slowly varying input (a 110 Hz
// sine, neighbouring cells) or a random one (cells all over the table).
// Items are samples: the reported time per item is ns per sample.

namespace
{
    constexpr int blockSize = 128;

    std::vector<double> inputBlock (bool random, double range)
    {
        std::vector<double> in (48000);
        std::mt19937 generator (1);
        std::uniform_real_distribution<double> uniform (-range, range);
        for (size_t n = 0; n < in.size(); ++n)
            in[n] = random ? uniform (generator) : 0.9 * range * std::sin (2.0 * 3.141592653589793 * 110.0 * (double) n / 48000.0);
        return in;
    }

    std::vector<float> wavy (size_t n)
    {
        std::vector<float> v (n);
        for (size_t i = 0; i < n; ++i)
            v[i] = 0.5f * (float) std::sin (0.001 * (double) i);
        return v;
    }

    template <typename Reader>
    void run (benchmark::State& state, Reader& reader, const std::vector<double>& input)
    {
        size_t position = 0;
        double block[blockSize];
        for (auto _ : state)
        {
            if (position + blockSize > input.size())
                position = 0;
            for (int i = 0; i < blockSize; ++i)
                block[i] = input[position + (size_t) i];
            position += blockSize;
            for (double& sample : block)
                reader.processMono (sample);
            benchmark::DoNotOptimize (block);
        }
        state.SetItemsProcessed (state.iterations() * blockSize);
    }
}

static void BM_Tube1TableLookup (benchmark::State& state)
{
    const auto table = wavy (2049);
    Tube1TableReader reader;
    reader.setGeometry (-10.0f, 10.0f, 2049);
    reader.setTable (table.data());
    reader.setSampleRate (48000.0f);
    reader.update();
    const auto input = inputBlock (state.range (0) != 0, 10.0);
    run (state, reader, input);
}
BENCHMARK (BM_Tube1TableLookup)->ArgName ("random")->Arg (0)->Arg (1);

static void BM_Tube2PcaLookup (benchmark::State& state)
{
    const int n = 256;
    const auto planes = wavy ((size_t) (2 * n * n));
    const std::vector<float> weights (16, 0.5f), bias (8, 0.0f);
    Tube2TableReaderPCA reader;
    reader.setGeometry (-10.0f, 10.0f, n, -1.0f, 1.0f, n);
    reader.setTables (planes.data(), weights.data(), bias.data(), planes.data(), weights.data(), bias.data());
    reader.setSampleRate (48000.0f);
    reader.update();
    const auto input = inputBlock (state.range (0) != 0, 10.0);
    run (state, reader, input);
}
BENCHMARK (BM_Tube2PcaLookup)->ArgName ("random")->Arg (0)->Arg (1);

static void BM_Diode2Pca4Lookup (benchmark::State& state)
{
    const int n = 256;
    const auto planes = wavy ((size_t) (4 * n * n));
    const std::vector<float> weights (32, 0.25f), bias (8, 0.0f);
    Diode2TableReaderPCA4 reader;
    reader.setGeometry (-10.0f, 10.0f, n, -1.0f, 1.0f, n);
    reader.setTables (planes.data(), weights.data(), bias.data());
    reader.setSampleRate (48000.0f);
    reader.update();
    const auto input = inputBlock (state.range (0) != 0, 10.0);
    run (state, reader, input);
}
BENCHMARK (BM_Diode2Pca4Lookup)->ArgName ("random")->Arg (0)->Arg (1);

// The same lookups on tables of the data library the build computed
// (build/CommonData): a first preamp triode with its cathode state and a
// recurrent diode clipper, each read through the program's file readers and
// driven with a guitar-level sine through its own state.
#ifdef FDEK_BENCH_DATA_LIBRARY
#include "Dsp/Blocks/DeviceTableFiles.h"

static juce::File benchLibraryTable (const char* name)
{
    return juce::File (FDEK_BENCH_DATA_LIBRARY).getChildFile ("Halvex/Libraries/LookUpTables").getChildFile (name);
}

static void BM_LibraryTube2Lookup (benchmark::State& state)
{
    float xmin, xmax, ymin, ymax;
    int nx, ny;
    if (! readPcaTableMeta (benchLibraryTable ("BRD0T1.meta"), xmin, xmax, nx, ymin, ymax, ny))
    {
        state.SkipWithError ("build the data_library target first");
        return;
    }
    const size_t cells = (size_t) nx * (size_t) ny;
    std::vector<float> c1 (2 * cells), c2 (2 * cells), w1 (16), w2 (16), b1 (8), b2 (8);
    readPcaTableData (benchLibraryTable ("BRD0T1.dat"), c1.data(), w1.data(), b1.data(), c2.data(), w2.data(), b2.data(),
                      (int) cells);
    Tube2TableReaderPCA reader;
    reader.setGeometry (xmin, xmax, nx, ymin, ymax, ny);
    reader.setTables (c1.data(), w1.data(), b1.data(), c2.data(), w2.data(), b2.data());
    reader.setSampleRate (48000.0f);
    reader.update();
    run (state, reader, inputBlock (false, 2.0));
}
BENCHMARK (BM_LibraryTube2Lookup);

static void BM_LibraryDiode2Pca4Lookup (benchmark::State& state)
{
    float xmin, xmax, ymin, ymax;
    int nx, ny;
    if (! readPca4TableMeta (benchLibraryTable ("BODD1.meta"), xmin, xmax, nx, ymin, ymax, ny))
    {
        state.SkipWithError ("build the data_library target first");
        return;
    }
    const size_t cells = (size_t) nx * (size_t) ny;
    std::vector<float> components (4 * cells), weights (32), bias (8);
    readPca4TableData (benchLibraryTable ("BODD1.dat"), components.data(), weights.data(), bias.data(), (int) cells);
    Diode2TableReaderPCA4 reader;
    reader.setGeometry (xmin, xmax, nx, ymin, ymax, ny);
    reader.setTables (components.data(), weights.data(), bias.data());
    reader.setSampleRate (48000.0f);
    reader.update();
    run (state, reader, inputBlock (false, 4.0));
}
BENCHMARK (BM_LibraryDiode2Pca4Lookup);
#endif

#pragma once

// Computing a device table from its catalogue row: the solved values on the
// row's grid, and the bytes of its files.

#include "DataLibrary/Catalogue.h"
#include "DataLibrary/TableFormats.h"

#include <string>
#include <vector>

namespace DataLibrary
{
    struct GeneratedFile
    {
        std::string folder, name; // folder relative to "Libraries"
        Bytes bytes;
    };

    struct RowReport
    {
        double worstError = 0.0;      // reconstruction error (PCA rows), output units
        double range = 0.0;           // range of the solved values
        double smallSignalGain = 0.0; // slope at rest (curves and recurrent signal outputs)
        double seconds = 0.0;         // time spent computing the row
    };

    // The exact (solved) values a row's table stands for.
    //   curve:  value (x)
    //   pca2:   output k (0 signal, 1 state) at rate r for input x and state s
    //   pca4:   output at rate r for input x and previous output s
    double curveValue (const Row& row, double x);
    double recurrentValue (const Row& row, int output, double period, double x, double s);

    // Solutions at the previous grid point, as starting guesses for the next
    // (reset per row, so a row's bytes do not depend on what ran before it).
    struct SolveHints
    {
        double current = -1e300, voltage = -1e300;
    };
    void recurrentValues (const Row& row, double period, double x, double s, double out[2], SolveHints* hints = nullptr);

    // The rest value of output k (what a cleared reader fed the idle input
    // returns): 0 but for the VinVc state output, which is the idle input.
    double restValue (const Row& row, int output);

    std::vector<GeneratedFile> generateRow (const Row& row, RowReport& report);
}

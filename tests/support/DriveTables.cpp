/*
 * Samples closed-form curves over fixed grids and writes them to the library under the names the
 * drive stages use for their tables. The install function handles the transistor curves, the
 * one-dimensional diode curves and the valve tables in turn, then walks the diode stages' own
 * list, where a name's ending picks the format. The public value functions also fill the tables,
 * so a test can work out an expected output from the same formula.
 */
#include "support/DriveTables.h"

#include "Dsp/Drives/Frame/DiodeStage.h"
#include "Dsp/Drives/Bass/BassDistortion.h"
#include "Dsp/Drives/Bass/SolidBassPreamp.h"
#include "Dsp/Drives/Bass/ValveBassPreamp.h"
#include "Dsp/Drives/Booster/TrebleBooster.h"
#include "support/DeviceTableWriter.h"

#include <cmath>
#include <vector>

namespace DriveTables
{
    namespace
    {
        constexpr float range = 8.0f;
        // Odd counts put a grid point exactly on 0: index 64 of 129 gives -8 + 64 * 16 / 128 = 0,
        // and so does index 4 of 9, so the value at rest is stored rather than interpolated.
        constexpr int curvePoints = 129;
        constexpr int nx = 129, ny = 9;

        bool endsWith (const std::string& s, const std::string& tail)
        {
            // The length test must come first: with a shorter s the unsigned subtraction would
            // wrap and compare would throw.
            return s.size() >= tail.size() && s.compare (s.size() - tail.size(), tail.size(), tail) == 0;
        }

        // Both ends are included, so n must be at least 2.
        float gridValue (int i, int n) { return -range + (float) i * (2.0f * range) / (float) (n - 1); }
    }

    double value (Shape shape, double x, double p)
    {
        if (shape == Shape::linear)
            return x;
        // The tanh term has slope 1 at 0 and levels off at +/-2, so small signals pass as in the
        // linear set. The p term is added outside the tanh and is not limited by it: p = 8 adds
        // 0.4.
        return 2.0 * std::tanh (x / 2.0) + 0.05 * p;
    }

    double transistorValue (Shape shape, double x, double operatingPoint)
    {
        const double v = x - operatingPoint;
        return shape == Shape::linear ? v : 2.0 * std::tanh (v / 2.0) + 0.3;
    }

    double valveValue (Shape shape, double x)
    {
        return shape == Shape::linear ? x : 2.0 * std::tanh (x / 2.0) + 0.3;
    }

    void install (Shape shape)
    {
        using namespace DeviceTableWriter;
        struct Transistor
        {
            const char* id;
            double operatingPoint;
        };
        for (const auto& t : { Transistor { DallasRangemaster::tableId, DallasRangemaster::biasPoint },
                               Transistor { GKDDAllStages::transistorTableId, GKDDAllStages::operatingPoint } })
        {
            const std::string name = std::string (t.id) + "Output.dat";
            std::vector<float> values ((size_t) transistorPoints);
            // 401 points from -6 to 14 give a step of 0.05.
            for (int i = 0; i < transistorPoints; ++i)
                values[(size_t) i] = (float) transistorValue (
                    shape, transistorMin + (double) i * (transistorMax - transistorMin) / (transistorPoints - 1),
                    t.operatingPoint);
            writeToLibrary (name, outputTable (name, transistorMin, transistorMax, values));
        }
        for (const char* id : { GKDDAllStages::diodeTableId, SansBDLateAllStages::diodeTableId })
        {
            const std::string name = std::string (id) + "Output.dat";
            std::vector<float> values ((size_t) curvePoints);
            for (int i = 0; i < curvePoints; ++i)
                values[(size_t) i] = (float) DriveTables::value (shape, gridValue (i, curvePoints));
            writeToLibrary (name, outputTable (name, -range, range, values));
        }
        // The valve tables: signal = the curve of x (0.3 added at rest in the
        // saturating set, as a triode's plate idles away from 0), next state
        // = a little of the input (memory the warm-up must settle).
        for (const char* id : { EBSValveAllStages::firstTableId, EBSValveAllStages::secondTableId })
        {
            const std::string meta = std::string (id) + ".meta";
            writeToLibrary (meta, pcaMeta (meta, -range, range, nx, -range, range, ny));
            PcaOutput signal, state;
            for (auto* o : { &signal, &state })
            {
                // Eight columns, with two components of nx * ny values each. The second component
                // stays zero, so it adds nothing to the output.
                o->bias.assign (8, 0.0f);
                o->weights.assign (16, 0.0f);
                o->components.assign ((size_t) (2 * nx * ny), 0.0f);
            }
            for (int ix = 0; ix < nx; ++ix)
                for (int iy = 0; iy < ny; ++iy)
                {
                    const float x = gridValue (ix, nx);
                    // The value ignores iy, so the signal does not depend on the stored state.
                    signal.components[(size_t) (ix * ny + iy)] = (float) valveValue (shape, x);
                    state.components[(size_t) (ix * ny + iy)] = shape == Shape::linear ? 0.0f : 0.1f * x;
                }
            for (int r = 0; r < 8; ++r)
                signal.weights[(size_t) r] = state.weights[(size_t) r] = 1.0f;
            writeToLibrary (std::string (id) + ".dat", pcaData (signal, state));
        }
        for (const auto& name : DiodeStages::tableFileNames())
        {
            if (endsWith (name, "Output.dat"))
            {
                std::vector<float> values ((size_t) curvePoints);
                for (int i = 0; i < curvePoints; ++i)
                    values[(size_t) i] = (float) DriveTables::value (shape, gridValue (i, curvePoints));
                writeToLibrary (name, outputTable (name, -range, range, values));
            }
            else if (endsWith (name, ".meta"))
            {
                // Drops the five characters of ".meta"; the matching .dat is written here too, so
                // a plain .dat name in the list can fall through both branches.
                const std::string id = name.substr (0, name.size() - 5);
                writeToLibrary (name, pca4Meta (name, -range, range, nx, -range, range, ny));
                // Component 0: the curve of x; component 1: p. Weights pick
                // them in every rate column; no bias.
                std::vector<float> components ((size_t) (4 * nx * ny), 0.0f);
                for (int ix = 0; ix < nx; ++ix)
                    for (int iy = 0; iy < ny; ++iy)
                    {
                        // p is left at its default 0 here because component 1 supplies it; adding
                        // it here as well would count it twice.
                        components[(size_t) (ix * ny + iy)] = (float) DriveTables::value (shape, gridValue (ix, nx));
                        // The second component starts after the first one's 129 * 9 = 1161 values.
                        components[(size_t) (nx * ny + ix * ny + iy)] = gridValue (iy, ny);
                    }
                std::vector<float> weights (32, 0.0f), bias (8, 0.0f);
                for (int r = 0; r < 8; ++r)
                {
                    weights[(size_t) r] = 1.0f;
                    // At x = 0, p = 8 the saturating set gives 1 * 0 + 0.05 * 8 = 0.4, matching
                    // the value function; weight 0 removes p from the linear set.
                    weights[(size_t) (8 + r)] = shape == Shape::linear ? 0.0f : 0.05f;
                }
                writeToLibrary (id + ".dat", pca4Data (bias, weights, components));
            }
        }
    }
}

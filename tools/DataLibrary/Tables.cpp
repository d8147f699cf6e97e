/*
 * Turns a catalogue row into solved values and then into files. generateRow branches on the row's
 * kind: curves are sampled point by point through curveValue, recurrent kinds fill one plane per
 * rate in solvePlanes and go through compress before packing, and cabinet rows are passed to
 * cabinetBytes. Apart from the diode's, signal outputs are differences from the rest values held
 * in the row, so those must be filled in beforehand. SolveHints carries each solution on to the
 * next cell as a starting guess.
 */
#include "DataLibrary/Tables.h"

#include "DataLibrary/Cabinets.h"
#include "DataLibrary/Pca.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace DataLibrary
{
    namespace
    {
        // The load times the change in plate current from rest. gridPin is the absolute grid
        // voltage, so the caller adds the rest grid voltage to its signal first.
        double powerOutput (const Row& row, double gridPin)
        {
            return row.power.load * (row.power.plateCurrent (gridPin) - row.rest.current) * row.scale;
        }
    }

    double curveValue (const Row& row, double x)
    {
        // The input as a departure from idle, in the device's own scale: idle 0.5 and inputScale 2
        // turn x = 0.75 into u = 0.5. The diode and transistor cases use x itself instead.
        const double u = (x - row.idle) * row.inputScale;
        switch (row.device)
        {
            case Device::triode:
            {
                const auto& t = row.triode;
                // With a cathode capacitor the cathode is held at its rest voltage and no resistor
                // is passed; without one the resistor is passed, so the cathode moves with the
                // current.
                const auto p = t.cathodeCapacitor > 0.0 ? t.solve (u, row.rest.cathode, 0.0)
                                                        : t.solve (u, 0.0, t.cathodeResistor);
                return (p.plate - row.rest.plate) * row.scale;
            }
            case Device::inverter:
                return (row.inverter.output (u, row.rest.tail) - row.rest.output) * row.scale;
            case Device::powerHalf:
                return powerOutput (row, row.rest.grid + u);
            case Device::diode:
                return row.diode.solveStatic (x) * row.scale;
            case Device::transistor:
            {
                const auto& t = row.transistor;
                const auto p = t.emitterCapacitor > 0.0 ? t.solveAtEmitter (x, row.rest.emitter) : t.solve (x);
                // A collector resistor makes the collector the output, otherwise it is the
                // emitter. rest.output must come from the same terminal, or the curve is shifted
                // by a constant.
                return ((t.collectorResistor > 0.0 ? p.collector : p.emitter) - row.rest.output)
                       * row.scale;
            }
            case Device::speaker:
                break;
        }
        return 0.0;
    }

    // compress pins the rest cell to this value. The VinVc state is x - v, which equals the idle
    // input when the capacitor voltage v is 0.
    double restValue (const Row& row, int output)
    {
        return row.kind == Kind::pca2VinVc && output == 1 ? row.idle : 0.0;
    }

    void recurrentValues (const Row& row, double period, double x, double s, double out[2], SolveHints* hints)
    {
        // Without caller hints a fresh local set is used. It starts at -1e300, the same value
        // solveBracketed takes as having no guess, so the call does not depend on earlier ones.
        SolveHints none;
        auto& h = hints != nullptr ? *hints : none;
        const double u = (x - row.idle) * row.inputScale;
        if (row.kind == Kind::pca4)
        {
            h.voltage = row.diode.stepBackwardEuler (x, s, period, h.voltage);
            // Both outputs get the same value, which is why generateRow compresses only the signal
            // planes for this kind.
            out[0] = out[1] = h.voltage * row.scale;
            return;
        }
        if (row.device == Device::triode && row.kind == Kind::pca2)
        {
            const double rest = row.rest.cathode;
            double next = 0.0;
            // The state is the cathode voltage relative to rest, so rest is added going in and
            // taken off again coming out. With rest 1.5, s = 0.1 enters as 1.6, and a new voltage
            // of 1.58 is returned as 0.08.
            const auto p = row.triode.stepCathode (u, rest + s, period, next, h.current);
            h.current = p.plateCurrent;
            out[0] = (p.plate - row.rest.plate) * row.scale;
            out[1] = next - rest;
            return;
        }
        if (row.device == Device::triode)
        {
            // The capacitor voltage has to be solved first, because the triode then sees only what
            // is left of the input, u - v. The state handed back is x - v, not v.
            const double v = h.voltage = row.triode.stepCoupling (u, s, period, row.rest.cathode, h.voltage);
            const auto p = row.triode.solve (u - v, row.rest.cathode, 0.0, h.current);
            h.current = p.plateCurrent;
            out[0] = (p.plate - row.rest.plate) * row.scale;
            out[1] = x - v;
            return;
        }
        if (row.device == Device::inverter)
        {
            double drive = 0.0;
            // stepCoupling returns the capacitor voltage and also fills in drive, which the output
            // call below reads, so the two cannot be swapped.
            const double v = row.inverter.stepCoupling (u, s, period, row.rest.tail, drive);
            out[0] = (row.inverter.output (drive, row.rest.tail) - row.rest.output) * row.scale;
            out[1] = x - v;
            return;
        }
        // Power half with its coupling capacitor: the state output is the
        // capacitor voltage itself.
        double pin = 0.0;
        // This step also writes pin, so it must run before the plate current is solved from it.
        out[1] = h.voltage = row.power.stepCoupling (u, s, period, row.rest.grid, pin, h.voltage);
        const double ip = h.current = row.power.plateCurrent (pin, h.current);
        out[0] = row.power.load * (ip - row.rest.current) * row.scale;
    }

    // Solves both outputs and returns one; output must be 0 or 1.
    double recurrentValue (const Row& row, int output, double period, double x, double s)
    {
        double out[2];
        recurrentValues (row, period, x, s, out);
        return out[output];
    }

    namespace
    {
        // Dense samples of an expensive one-input function, read back with
        // 4-point Lagrange interpolation (error far below the table's own).
        struct DenseCurve
        {
            double min = 0.0, step = 1.0;
            std::vector<double> values;

            template <typename F>
            DenseCurve (double lo, double hi, int points, F&& f) : min (lo), step ((hi - lo) / (points - 1))
            {
                // Dividing by points - 1 puts the last sample on hi. At least 4 points are needed,
                // because a read uses four neighbours.
                values.resize ((size_t) points);
                for (int i = 0; i < points; ++i)
                    values[(size_t) i] = f (lo + step * i);
            }

            double operator() (double x) const
            {
                const int n = (int) values.size();
                const double p = (x - min) / step;
                // Places x between the second and third of the four samples: p = 10.3 gives i = 9
                // and t = 1.3. Near an end the window is clamped and t leaves 1..2, so p = 0.3
                // gives i = 0 and t = 0.3; an x beyond the range is extrapolated.
                int i = (int) std::floor (p) - 1;
                i = std::max (0, std::min (n - 4, i));
                const double t = p - i;
                const double* y = &values[(size_t) i];
                // Each cubic weight is 1 at its own sample and 0 at the other three, so stored
                // points come back unchanged: t = 1 leaves just y[1].
                return -y[0] * (t - 1) * (t - 2) * (t - 3) / 6 + y[1] * t * (t - 2) * (t - 3) / 2
                       - y[2] * t * (t - 1) * (t - 3) / 2 + y[3] * t * (t - 1) * (t - 2) / 6;
            }
        };

        using Planes = std::vector<std::vector<double>>;

        // Both outputs of a recurrent row on its grid, one plane per rate.
        void solvePlanes (const Row& row, Planes& signal, Planes& state)
        {
            const size_t cells = (size_t) row.x.points * (size_t) row.y.points;
            signal.assign (rateColumns, std::vector<double> (cells));
            state.assign (rateColumns, std::vector<double> (cells));

            // The inverter's plate output depends on its grid drive alone:
            // solve that once on a dense curve instead of at every cell.
            std::unique_ptr<DenseCurve> inverterCurve;
            if (row.device == Device::inverter)
            {
                // Covers x - idle - s over the whole grid, widened by 1 at both ends. The 16385
                // points make 16384 equal steps.
                const double lo = row.x.min - row.idle - row.y.max - 1.0, hi = row.x.max - row.idle - row.y.min + 1.0;
                inverterCurve = std::make_unique<DenseCurve> (lo, hi, 16385, [&] (double w) { return row.inverter.output (w, row.rest.tail); });
            }

            // Kept across all cells and rates, so after the inner loop wraps, the guess comes from
            // the far end of the y axis.
            SolveHints hints;
            for (int r = 0; r < rateColumns; ++r)
            {
                const double period = 1.0 / standardRates[r];
                for (int i = 0; i < row.x.points; ++i)
                    for (int j = 0; j < row.y.points; ++j)
                    {
                        const double x = row.x.at (i), s = row.y.at (j);
                        // x-major order, with y running fastest: on 51 y points, i = 50 and j = 25
                        // give cell 2575. restCell must use the same formula, or compress would
                        // pin the wrong cell.
                        const size_t cell = (size_t) i * (size_t) row.y.points + (size_t) j;
                        double out[2];
                        if (inverterCurve)
                        {
                            double drive = 0.0;
                            const double v = hints.voltage = row.inverter.stepCoupling (x - row.idle, s, period, row.rest.tail, drive, hints.voltage);
                            out[0] = ((*inverterCurve) (drive) -row.rest.output) * row.scale;
                            out[1] = x - v;
                        }
                        else
                            recurrentValues (row, period, x, s, out, &hints);
                        signal[(size_t) r][cell] = out[0];
                        state[(size_t) r][cell] = out[1];
                    }
            }
        }

        int restCell (const Row& row)
        {
            // Rounds to the nearest grid point, so the pinned rest is exact only if idle and a
            // zero state both lie on the grid.
            const int i = (int) std::lround ((row.idle - row.x.min) / row.x.step());
            const int j = (int) std::lround ((0.0 - row.y.min) / row.y.step());
            return i * row.y.points + j;
        }

    }

    std::vector<GeneratedFile> generateRow (const Row& row, RowReport& report)
    {
        std::vector<GeneratedFile> files;
        const auto names = row.files();
        switch (row.kind)
        {
            case Kind::curve:
            {
                std::vector<float> values ((size_t) row.x.points);
                // Starting from 0 keeps zero inside the reported range: values from 2 to 5 would
                // give 5, not 3.
                double lo = 0.0, hi = 0.0;
                for (int i = 0; i < row.x.points; ++i)
                {
                    const double v = curveValue (row, row.x.at (i));
                    values[(size_t) i] = (float) v;
                    lo = std::min (lo, v);
                    hi = std::max (hi, v);
                }
                report.range = hi - lo;
                const double h = row.x.step();
                // A central difference one grid step either side of idle, solved afresh in double
                // so that the float rounding of the stored values does not enter the slope.
                report.smallSignalGain = (curveValue (row, row.idle + h) - curveValue (row, row.idle - h)) / (2 * h);
                files.push_back ({ row.folder(), names[0],
                                   outputTable (names[0], (float) row.x.min, (float) row.x.max, values) });
                break;
            }
            case Kind::pca2:
            case Kind::pca2VinVc:
            {
                Planes planes[2];
                solvePlanes (row, planes[0], planes[1]);
                PcaOutput outputs[2];
                for (int k = 0; k < 2; ++k)
                {
                    const auto t = compress (planes[k], 2, restCell (row), restValue (row, k));
                    outputs[k] = { t.bias, t.weights, t.components };
                    // Only the signal output reaches the report; the error of the state output is
                    // not recorded.
                    if (k == 0)
                    {
                        report.worstError = t.worstError;
                        report.range = t.range;
                    }
                }
                const double h = row.x.step();
                // The gain is taken at 44.1 kHz with the state at 0, and without hints, so the
                // grid solve above cannot influence it.
                report.smallSignalGain = (recurrentValue (row, 0, 1.0 / 44100.0, row.idle + h, 0.0)
                                          - recurrentValue (row, 0, 1.0 / 44100.0, row.idle - h, 0.0))
                                         / (2 * h);
                files.push_back ({ row.folder(), names[0],
                                   pcaMeta (names[0], (float) row.x.min, (float) row.x.max, row.x.points,
                                            (float) row.y.min, (float) row.y.max, row.y.points) });
                files.push_back ({ row.folder(), names[1], pcaData (outputs[0], outputs[1]) });
                break;
            }
            case Kind::pca4:
            {
                Planes signal, state;
                solvePlanes (row, signal, state);
                // Four components of the signal alone, pinned to 0 at the rest cell.
                // smallSignalGain is left as the caller passed it.
                const auto t = compress (signal, 4, restCell (row), 0.0);
                report.worstError = t.worstError;
                report.range = t.range;
                files.push_back ({ row.folder(), names[0],
                                   pca4Meta (names[0], (float) row.x.min, (float) row.x.max, row.x.points,
                                             (float) row.y.min, (float) row.y.max, row.y.points) });
                files.push_back ({ row.folder(), names[1], pca4Data (t.bias, t.weights, t.components) });
                break;
            }
            case Kind::cabinet:
                files.push_back ({ row.folder(), names[0], cabinetBytes (row) });
                break;
        }
        return files;
    }
}

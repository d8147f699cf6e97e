// The device tables, read through the program's readers, against the
// circuits solved again independently (IndependentSolves.h) at points off
// the grid: 1-D curves against bisection of their static equation, the
// recurrent tables at all eight rate columns against one solved step.

#include "DataLibrary/Catalogue.h"
#include "DataLibrary/IndependentSolves.h"
#include "DataLibrary/LibraryFiles.h"
#include "Dsp/Blocks/SignalMeasure.h"
#include "Dsp/Blocks/PushPullTubeReaders.h"
#include "Dsp/Blocks/TableReaders.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace FDEK_FILE_NAMESPACE
{
    using namespace DataLibrary;

    std::vector<const Row*> rowsOf (std::initializer_list<Kind> kinds)
    {
        std::vector<const Row*> rows;
        for (const auto& r : catalogue())
            if (std::find (kinds.begin(), kinds.end(), r.kind) != kinds.end())
                rows.push_back (&r);
        return rows;
    }

    double readCurve (const Row& row, const LibraryFiles::Curve& c, double x)
    {
        if (row.device == Device::diode)
        {
            Diode1TableReader reader;
            reader.setGeometry (c.min, c.max, c.count);
            reader.setTable (c.values.data());
            reader.processMono (x);
            return x;
        }
        Tube1TableReader reader;
        reader.setGeometry (c.min, c.max, c.count);
        reader.setTable (c.values.data());
        reader.processMono (x);
        return x;
    }

    // A recurrent table through its reader: one step from state s.
    struct RecurrentReader
    {
        LibraryFiles::Pca2 pca2;
        LibraryFiles::Pca4 pca4;
        Tube2TableReaderPCA tube;
        Tube2TableReaderPCA_VinVc vinVc;
        Diode2TableReaderPCA4 diode;
        const Row& row;

        explicit RecurrentReader (const Row& r) : row (r)
        {
            if (row.kind == Kind::pca4)
            {
                EXPECT_TRUE (LibraryFiles::read (row, pca4));
                diode.setGeometry (pca4.xmin, pca4.xmax, pca4.nx, pca4.ymin, pca4.ymax, pca4.ny);
                diode.setTables (pca4.components.data(), pca4.weights.data(), pca4.bias.data());
                return;
            }
            EXPECT_TRUE (LibraryFiles::read (row, pca2));
            for (Tube2TableReaderPCA* t : { &tube, (Tube2TableReaderPCA*) &vinVc })
            {
                t->setGeometry (pca2.xmin, pca2.xmax, pca2.nx, pca2.ymin, pca2.ymax, pca2.ny);
                t->setTables (pca2.components1.data(), pca2.weights1.data(), pca2.bias1.data(), pca2.components2.data(),
                              pca2.weights2.data(), pca2.bias2.data());
            }
        }

        void setRateColumn (int column)
        {
            LibraryFiles::setRateColumn (tube, column);
            LibraryFiles::setRateColumn (vinVc, column);
            LibraryFiles::setRateColumn (diode, column);
        }

        // Output and new state (as the chain sees it) after one step.
        void step (double x, double s, double& out, double& nextState)
        {
            if (row.kind == Kind::pca4)
            {
                diode.setStates (s, s);
                diode.processMono (x);
                out = x;
                nextState = diode.getLeftState();
                return;
            }
            Tube2TableReaderPCA& t = row.kind == Kind::pca2VinVc ? vinVc : tube;
            t.setStates (s, s);
            t.processMono (x);
            out = x;
            nextState = t.getLeftState();
        }
    };

    // The state the chain keeps after a solved step: the state output, or
    // for VinVc rows the input minus it.
    double stateAfter (const Row& row, double x, const double out[2])
    {
        return row.kind == Kind::pca2VinVc ? x - out[1] : out[1];
    }

    // Reconstruction allowance per kind, relative to the output's range on
    // the grid: the PCA truncation the generator reports (well below these)
    // plus single-precision storage.
    double reconstructionAllowance (const Row& row)
    {
        return row.kind == Kind::pca4 ? 0.03 : 0.002;
    }

    // 1-D: through the reader off the grid against bisection. The reader
    // interpolates (linear, or cubic for the diode readers): its error against
    // the exact curve is bounded by the curvature between the neighbouring grid
    // points, |f''| h^2 / 8, estimated from the table's own second differences.
    TEST (DeviceTables, CurvesMatchBisectionOfTheirEquationOffTheGrid)
    {
        std::mt19937 random (15);
        for (const auto* row : rowsOf ({ Kind::curve }))
        {
            SCOPED_TRACE (row->id);
            LibraryFiles::Curve c;
            ASSERT_TRUE (LibraryFiles::read (*row, c));
            const double h = row->x.step();
            std::uniform_real_distribution<double> inside (row->x.min + 3 * h, row->x.max - 3 * h);
            double range = 0.0;
            for (float v : c.values)
                range = std::max (range, (double) std::fabs (v));
            for (int k = 0; k < 12; ++k)
            {
                const double x = inside (random);
                const int i = (int) std::floor ((x - row->x.min) / h);
                double curvature = 0.0;
                for (int j = std::max (1, i - 1); j <= std::min (c.count - 2, i + 2); ++j)
                    curvature = std::max (curvature, (double) std::fabs (c.values[(size_t) j - 1] - 2.0f * c.values[(size_t) j]
                                                                         + c.values[(size_t) j + 1]));
                const double bound = curvature / 8.0 + 1e-5 * range + 1e-6;
                EXPECT_NEAR (readCurve (*row, c, x), IndependentSolves::curve (*row, x), bound) << "x = " << x;
            }
        }
    }

    // 2-D and PCA4: at all eight rate columns, random (x, s) off the grid. The
    // reader's value minus the bilinear blend of the exactly solved corner values
    // is the table's own error (PCA truncation and storage); the blend minus the
    // exact value at (x, s) is pure interpolation, computed here as well.
    TEST (DeviceTables, RecurrentTablesMatchAOneStepSolveAtEveryRate)
    {
        std::mt19937 random (16);
        for (const auto* row : rowsOf ({ Kind::pca2, Kind::pca2VinVc, Kind::pca4 }))
        {
            SCOPED_TRACE (row->id);
            RecurrentReader reader (*row);
            // The output's range on the grid, for the allowance.
            double range = 0.0;
            {
                double out[2];
                for (int i = 0; i < row->x.points; i += 32)
                    for (int j = 0; j < row->y.points; j += 32)
                    {
                        IndependentSolves::step (*row, 1.0 / 44100.0, row->x.at (i), row->y.at (j), out);
                        range = std::max (range, std::fabs (out[0]));
                    }
            }
            const double allowance = reconstructionAllowance (*row) * range;
            const double stateAllowance = reconstructionAllowance (*row)
                                          * (row->y.max - row->y.min + (row->kind == Kind::pca2VinVc ? row->x.max - row->x.min : 0.0));
            for (int column = 0; column < 8; ++column)
            {
                reader.setRateColumn (column);
                const double period = 1.0 / (LibraryFiles::rateSettings[column].base * (1 << LibraryFiles::rateSettings[column].exponent));
                std::uniform_real_distribution<double> xs (row->x.min, row->x.max), ys (row->y.min, row->y.max);
                {
                    const double x = xs (random), s = ys (random);
                    const double fx = (x - row->x.min) / row->x.step(), fy = (s - row->y.min) / row->y.step();
                    const int i = std::min ((int) fx, row->x.points - 2), j = std::min ((int) fy, row->y.points - 2);
                    const double tx = fx - i, ty = fy - j;
                    double corners[2][2][2];
                    for (int a = 0; a < 2; ++a)
                        for (int b = 0; b < 2; ++b)
                        {
                            double out[2];
                            IndependentSolves::step (*row, period, row->x.at (i + a), row->y.at (j + b), out);
                            corners[a][b][0] = out[0];
                            corners[a][b][1] = stateAfter (*row, row->x.at (i + a), out);
                        }
                    double exact[2];
                    IndependentSolves::step (*row, period, x, s, exact);
                    double tableOut, tableState;
                    reader.step (x, s, tableOut, tableState);
                    // For VinVc rows the state is x - (table value): blend the
                    // corners' table values, then form the state at x.
                    double blend[2];
                    for (int o = 0; o < 2; ++o)
                    {
                        auto value = [&] (int a, int b) {
                            return o == 1 && row->kind == Kind::pca2VinVc ? row->x.at (i + a) - corners[a][b][1]
                                                                          : corners[a][b][o];
                        };
                        blend[o] = value (0, 0) * (1 - tx) * (1 - ty) + value (1, 0) * tx * (1 - ty)
                                   + value (0, 1) * (1 - tx) * ty + value (1, 1) * tx * ty;
                    }
                    const double blendState = row->kind == Kind::pca2VinVc ? x - blend[1] : blend[1];
                    EXPECT_NEAR (tableOut, blend[0], allowance) << "rate column " << column << " x " << x << " s " << s;
                    EXPECT_NEAR (tableState, blendState, stateAllowance) << "rate column " << column;
                    EXPECT_NEAR (tableOut, exact[0], allowance + std::fabs (blend[0] - exact[0]) + 1e-9);
                }
            }
        }
    }

    // A cleared reader fed the chain's idle input stays silent at every rate.
    TEST (DeviceTables, SilenceGivesZero)
    {
        for (const auto& row : catalogue())
        {
            SCOPED_TRACE (row.id);
            if (row.kind == Kind::cabinet)
                continue;
            if (row.kind == Kind::curve)
            {
                LibraryFiles::Curve c;
                ASSERT_TRUE (LibraryFiles::read (row, c));
                EXPECT_NEAR (readCurve (row, c, row.idle), 0.0, 1e-5) << "idle " << row.idle;
                continue;
            }
            RecurrentReader reader (row);
            for (int column = 0; column < 8; ++column)
            {
                reader.setRateColumn (column);
                double state = 0.0, out = 0.0;
                for (int n = 0; n < 64; ++n)
                {
                    reader.step (row.idle, state, out, state);
                    ASSERT_EQ (out, 0.0) << "column " << column;
                    ASSERT_EQ (state, 0.0) << "column " << column;
                }
            }
        }
    }

    // The recurrent tables forget a disturbance within the engines' warm-up:
    // after a loud burst, 0.35 s of idle input brings the state back within 1 %
    // of the largest excursion it had. During the burst the state stays on the
    // table's grid (a state beyond it would be read at the edge).
    TEST (DeviceTables, WarmUpSettlesEveryRecurrentTable)
    {
        for (const auto* row : rowsOf ({ Kind::pca2, Kind::pca2VinVc, Kind::pca4 }))
        {
            SCOPED_TRACE (row->id);
            RecurrentReader reader (*row);
            for (int column : { 0, 7 })
            {
                reader.setRateColumn (column);
                const double rate = LibraryFiles::rateSettings[column].base * (1 << LibraryFiles::rateSettings[column].exponent);
                const double peak = 0.8 * std::min (row->x.max - row->idle, row->idle - row->x.min);
                double state = 0.0, out = 0.0, largest = 0.0, lowest = 0.0, highest = 0.0;
                for (int n = 0; n < (int) (0.05 * rate); ++n)
                {
                    const double x = row->idle + peak * std::sin (2.0 * 3.141592653589793 * 220.0 * n / rate);
                    reader.step (x, state, out, state);
                    largest = std::max (largest, std::fabs (state));
                    lowest = std::min (lowest, state);
                    highest = std::max (highest, state);
                }
                const double margin = 0.01 * (row->y.max - row->y.min);
                EXPECT_GE (lowest, row->y.min - margin) << "column " << column;
                EXPECT_LE (highest, row->y.max + margin) << "column " << column;
                const int warmUp = (int) (0.35f * (float) rate);
                for (int n = 0; n < warmUp; ++n)
                    reader.step (row->idle, state, out, state);
                EXPECT_LE (std::fabs (state), 0.01 * largest + 1e-9) << "column " << column << " largest " << largest;
            }
        }
    }

    // Symmetric diode clippers are odd and rising; every push-pull pair, read
    // as the power amps read it at their grid bias, is odd and rising in its
    // drive up to the drive peak the tables were made for.
    TEST (DeviceTables, PairsAreOddAndMonotone)
    {
        for (const auto* row : rowsOf ({ Kind::curve }))
        {
            SCOPED_TRACE (row->id);
            LibraryFiles::Curve c;
            ASSERT_TRUE (LibraryFiles::read (*row, c));
            if (row->device == Device::diode && row->diode.forwardCount == row->diode.reverseCount)
            {
                double previous = -1e9;
                for (double x = -row->x.max * 0.9; x <= row->x.max * 0.9; x += row->x.max / 200.0)
                {
                    const double y = readCurve (*row, c, x);
                    EXPECT_NEAR (readCurve (*row, c, -x), -y, 1e-5 * std::fabs (y) + 1e-6);
                    EXPECT_GE (y, previous);
                    previous = y;
                }
            }
            if (row->device == Device::powerHalf)
            {
                TubePP1SagBias pair;
                pair.setGeometry (c.min, c.max, c.count);
                pair.setTable (c.values.data());
                pair.setGridBias ((float) row->gridBias);
                pair.setBiasRange ((float) row->biasRange);
                pair.setSampleRate (44100.0f);
                pair.update();
                double previous = -1e30;
                for (double x = -70.0; x <= 70.0; x += 0.5)
                {
                    double y = x, minus = -x;
                    pair.reset();
                    pair.processMono (y);
                    pair.reset();
                    pair.processMono (minus);
                    EXPECT_NEAR (minus, -y, 1e-9 * std::fabs (y) + 1e-9);
                    EXPECT_GE (y, previous) << "x " << x;
                    previous = y;
                }
                EXPECT_GT (previous, 0.0);
            }
        }
    }

    // The small-signal gain of every static triode table at rest against the
    // textbook stage gain from the tube's own slope and plate resistance at its
    // operating point: A = mu Ra / (Ra + rp + (mu + 1) Rk'), Rk' the unbypassed
    // cathode resistance (0 with the capacitor).
    TEST (DeviceTables, TriodeCurvesHaveTheStagesAnalyticGain)
    {
        for (const auto* row : rowsOf ({ Kind::curve }))
        {
            if (row->device != Device::triode)
                continue;
            SCOPED_TRACE (row->id);
            const auto& s = row->triode;
            const auto rest = IndependentSolves::triodeRest (s);
            const auto tube = Triode::fromIndex (s.tube);
            const double vgk = -rest.cathode, vpk = rest.plate - rest.cathode, d = 1e-4;
            const double gm = (tube.plateCurrent (vgk + d, vpk) - tube.plateCurrent (vgk - d, vpk)) / (2 * d);
            const double rp = 2 * d / (tube.plateCurrent (vgk, vpk + d) - tube.plateCurrent (vgk, vpk - d));
            const double mu = gm * rp;
            const double rk = s.cathodeCapacitor > 0.0 ? 0.0 : s.cathodeResistor;
            const double analytic = mu * s.plateLoad / (s.plateLoad + rp + (mu + 1) * rk);

            LibraryFiles::Curve c;
            ASSERT_TRUE (LibraryFiles::read (*row, c));
            const double h = 4 * row->x.step();
            const double slope = (readCurve (*row, c, row->idle + h) - readCurve (*row, c, row->idle - h)) / (2 * h);
            EXPECT_NEAR (slope, -row->scale * row->inputScale * analytic, 0.02 * analytic) << "analytic gain " << analytic;
        }
    }

    // The same for the transistor curves, against the textbook gains from the
    // emitter current at rest (re = Vt / Ie, alpha = beta / (beta + 1)): an
    // emitter follower Re / (Re + re); a common-emitter stage
    // -alpha Rc / (re + Re'), Re' the unbypassed emitter resistance (0 with the
    // capacitor, so the gain is gm Rc: the treble booster's some 40 dB).
    TEST (DeviceTables, TransistorCurvesHaveTheStagesAnalyticGain)
    {
        int seen = 0;
        for (const auto* row : rowsOf ({ Kind::curve }))
        {
            if (row->device != Device::transistor)
                continue;
            SCOPED_TRACE (row->id);
            ++seen;
            const auto& t = row->transistor;
            const double ie = IndependentSolves::transistorEmitter (t, row->idle) / t.emitterResistor;
            const double re = Transistor::thermalVoltage / ie, alpha = t.device.betaForward / (t.device.betaForward + 1.0);
            const double analytic = t.collectorResistor <= 0.0
                                        ? t.emitterResistor / (t.emitterResistor + re)
                                        : -alpha * t.collectorResistor / (re + (t.emitterCapacitor > 0.0 ? 0.0 : t.emitterResistor));

            LibraryFiles::Curve c;
            ASSERT_TRUE (LibraryFiles::read (*row, c));
            const double h = 2 * row->x.step();
            const double slope = (readCurve (*row, c, row->idle + h) - readCurve (*row, c, row->idle - h)) / (2 * h);
            EXPECT_NEAR (slope, row->scale * analytic, 0.02 * std::fabs (analytic)) << "analytic gain " << analytic;
        }
        EXPECT_GE (seen, 2);
    }

    // The stages whose small-signal distortion the amps' Gain sweep hears: a
    // swing around the operating point distorts less as it shrinks (for a
    // smooth curve the harmonics' energy falls with the square of the swing).
    // A grid too coarse for the bend there reads as corners: a distortion that
    // stays the same at every level and masks the circuit's own. Each quarter
    // of the swing, down to an eighth of a volt (the swing a quiet note at low
    // Gain gives these stages), must at least quarter the harmonics' energy
    // ratio. (Below the grid step every table shows its corner floor.)
    TEST (DeviceTables, SmallSwingsAtTheOperatingPointDistortLessAsTheyShrink)
    {
        for (const char* id : { "GLV10TP3", "GLV11TP3", "GLV20TP3", "GLV21TP3", "GLV20TP4", "GLV21TP4" })
        {
            SCOPED_TRACE (id);
            const Row* row = findRow (id);
            ASSERT_NE (row, nullptr);
            RecurrentReader reader (*row);
            reader.setRateColumn (1);
            const double rate = 48000.0, freq = 250.0;
            const int length = 9600, measured = 4800;

            double previous = -1.0;
            for (double amplitude : { 2.0, 0.5, 0.125 })
            {
                std::vector<double> y;
                double state = 0.0, out = 0.0;
                for (int n = 0; n < length; ++n)
                {
                    reader.step (row->idle + amplitude * std::sin (2.0 * 3.141592653589793 * freq * n / rate), state, out, state);
                    if (n >= length - measured)
                        y.push_back (out);
                }
                const double f = freq / rate;
                const double fundamental = std::norm (SignalMeasure::componentAt (y, f));
                double harmonics = 0.0;
                for (int k = 2; k <= 10; ++k)
                    harmonics += std::norm (SignalMeasure::componentAt (y, k * f));
                const double ratio = harmonics / fundamental;
                if (previous >= 0.0)
                    EXPECT_LT (ratio, previous / 4.0) << "swing " << amplitude;
                previous = ratio;
            }
        }
    }
}

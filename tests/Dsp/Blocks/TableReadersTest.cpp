/*
 * Checks the table readers against tables whose interpolated values are known in closed form.
 * Straight-line, cubic and bilinear tables are reproduced by the matching interpolation, so a
 * plain formula gives the expected output at points between the entries. A reader gets its
 * geometry and table pointers first, then update() where a rate or column is involved, and then
 * samples that it overwrites in place. The two-dimensional readers also carry a state from one
 * sample to the next, which the tests follow alongside.
 */
#include "Dsp/Blocks/TableReaders.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace FDEK_FILE_NAMESPACE
{
    // Linear table T[i] = 3i - 7 over -2..2 with 9 points: T(x) = 6x + 5.
    template <class Reader>
    void checkLinearReader()
    {
        // Nine points over -2..2 lie 0.5 apart, so 3 per entry is a slope of 6, and entry 4 at x =
        // 0 holds 5. The entries are small integers, exact in float, which is what allows the
        // 1e-12 tolerance.
        std::vector<float> table (9);
        for (int i = 0; i < 9; ++i)
            table[(size_t) i] = 3.0f * (float) i - 7.0f;
        Reader reader;
        reader.setGeometry (-2.0f, 2.0f, 9);
        reader.setTable (table.data());
        reader.update();

        // The fixed seed repeats the same inputs on each run.
        std::mt19937 random (7);
        std::uniform_real_distribution<double> inside (-2.0, 2.0);
        for (int k = 0; k < 200; ++k)
        {
            double x = inside (random);
            const double expected = 6.0 * x + 5.0;
            reader.processMono (x);
            EXPECT_NEAR (x, expected, 1e-12);
        }
        struct Edge
        {
            double in, out;
        };
        // Inputs beyond the range hold the end entries, -7 and 17. The one at 1.999999 still falls
        // in the last segment and must be interpolated, not held.
        for (const auto& e : { Edge { -2.0, -7.0 }, Edge { -2.5, -7.0 }, Edge { 2.0, 17.0 }, Edge { 1.999999, 6 * 1.999999 + 5 },
                               Edge { 7.0, 17.0 } })
        {
            double x = e.in;
            reader.processMono (x);
            EXPECT_NEAR (x, e.out, 1e-9) << e.in;
        }
        // The channels get different inputs, so a swap or a shared value would show: 6 * 0.25 + 5
        // = 6.5 and 6 * -1.25 + 5 = -2.5.
        double l = 0.25, r = -1.25;
        reader.processStereo (l, r);
        EXPECT_NEAR (l, 6.5, 1e-12);
        EXPECT_NEAR (r, -2.5, 1e-12);
    }

    // Takes a double so that one formula both fills the table at whole indices and gives the
    // reference between them.
    double cubicOf (double i) { return 0.5 * i * i * i - 2.0 * i * i + i - 3.0; }

    TEST (TableReaders, LinearReadersReproduceALinearTable)
    {
        checkLinearReader<Tube1TableReader>();
        checkLinearReader<Transistor1TableReader>();
    }

    TEST (TableReaders, DiodeReaderReproducesACubicTableAndHoldsItsEnds)
    {
        const int n = 12;
        std::vector<float> table ((size_t) n);
        for (int i = 0; i < n; ++i)
            table[(size_t) i] = (float) cubicOf (i);
        Diode1TableReader reader;
        reader.setGeometry (0.0f, (float) (n - 1), n); // position = x
        reader.setTable (table.data());

        // Only the segments with a neighbour on both sides follow the cubic, hence positions from
        // 1 up to below n - 2. The tolerance grows with the value because the output is rounded to
        // float.
        for (double x = 1.0; x < n - 2; x += 0.0371)
        {
            double y = x;
            reader.processMono (y);
            EXPECT_NEAR (y, cubicOf (x), 1e-6 * std::fabs (cubicOf (x)) + 1e-6) << x;
            EXPECT_EQ (y, (double) (float) y) << "rounded to single precision";
        }
        // The first segment is held at T[0]; from index n - 2 on, T[n - 2].
        for (double x : { -5.0, 0.0, 0.5, 0.999 })
        {
            double y = x;
            reader.processMono (y);
            EXPECT_EQ (y, (double) table[0]) << x;
        }
        // With n = 12 the held value is entry 10, which is 307. The last entry, 431.5, serves as a
        // neighbour for interpolation but is not what the reader holds.
        for (double x : { (double) n - 2, n - 1.5, (double) n - 1, 100.0 })
        {
            double y = x;
            reader.processMono (y);
            EXPECT_EQ (y, (double) table[(size_t) n - 2]) << x;
        }

        // A table of three points only ever yields T[0] or T[1].
        const float three[] = { 1.0f, 2.0f, 3.0f };
        // With n = 3, n - 2 is 1, so the interpolated span from 1 to n - 2 is empty. Position is x
        // + 1 here: below 1 gives T[0], from 1 on gives T[1].
        Diode1TableReader small;
        small.setGeometry (-1.0f, 1.0f, 3);
        small.setTable (three);
        for (double x = -2.0; x <= 2.0; x += 0.01)
        {
            double y = x;
            small.processMono (y);
            EXPECT_TRUE (y == 1.0 || y == 2.0) << x;
        }
    }

    // A 2-D test table over x -2..2 (nx 5) and s -1..3 (ny 5), both in steps
    // of 1. The planes are x, s, 1 and x*s at the grid points, so any weighted
    // sum is bilinear and bilinear interpolation reproduces it exactly.
    struct BilinearTable
    {
        static constexpr int nx = 5, ny = 5;
        // Planes are stored one after another, with s running fastest inside a plane. Component 1
        // at x = 0, s = 1 (i = 2, j = 2) is entry 25 + 10 + 2 = 37. Weights hold eight rate
        // columns per component, bias one value per column.
        std::vector<float> planes, weights, bias;

        // At most four components, the number of basis values filled in below.
        explicit BilinearTable (int components, float weightScale, float biasScale)
        {
            planes.resize ((size_t) (components * nx * ny));
            for (int i = 0; i < nx; ++i)
                for (int j = 0; j < ny; ++j)
                {
                    const float x = -2.0f + (float) i, s = -1.0f + (float) j;
                    const float values[4] = { x, s, 1.0f, x * s };
                    for (int k = 0; k < components; ++k)
                        planes[(size_t) (k * nx * ny + i * ny + j)] = values[k];
                }
            weights.resize ((size_t) (components * 8));
            bias.resize (8);
            for (int r = 0; r < 8; ++r)
            {
                // Each column gets its own weights, so reading the wrong column changes the
                // result. Component 1 in column 3 with scale 1 gives 2 * 4 / 8 = 1.
                for (int k = 0; k < components; ++k)
                    weights[(size_t) (k * 8 + r)] = weightScale * (float) ((k + 1) * (r + 1)) * 0.125f;
                bias[(size_t) r] = biasScale * (float) r;
            }
        }

        // The value at (x, s) for rate column r, clamped to the grid.
        double at (double x, double s, int r, int components) const
        {
            // Works from the formula in double and not from the planes, so an error in the
            // reader's indexing cannot be repeated here. The state is clamped as well as the
            // input, since it can run off the grid.
            x = std::fmin (2.0, std::fmax (-2.0, x));
            s = std::fmin (3.0, std::fmax (-1.0, s));
            const double values[4] = { x, s, 1.0, x * s };
            double v = bias[(size_t) r];
            for (int k = 0; k < components; ++k)
                v += weights[(size_t) (k * 8 + r)] * values[k];
            return v;
        }
    };

    // Rate and exponent go in before update(); the tests read the effective rate and column only
    // after it.
    void prepareAt (TableReader2D& reader, float rate, int exponent)
    {
        reader.setSampleRate (rate);
        reader.setOversampling (exponent);
        reader.update();
    }

    TEST (TableReaders, Pca4ReaderReproducesABilinearTableInEveryColumn)
    {
        BilinearTable t (4, 1.0f, 0.5f);
        Diode2TableReaderPCA4 reader;
        reader.setGeometry (-2.0f, 2.0f, 5, -1.0f, 3.0f, 5);
        reader.setTables (t.planes.data(), t.weights.data(), t.bias.data());

        // The position in this list is the column the reader has to choose.
        const float rates[8] = { 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 };
        std::mt19937 random (3);
        // Reaches past the grid's -2..2 so that clamping is exercised too.
        std::uniform_real_distribution<double> in (-2.5, 2.5);
        for (int r = 0; r < 8; ++r)
        {
            prepareAt (reader, rates[r], 0);
            ASSERT_EQ (reader.getRateIndex(), r);
            reader.reset();
            for (int k = 0; k < 50; ++k)
            {
                // Read before processing, because the call replaces the state that the expected
                // value depends on.
                const double state = reader.getLeftState();
                double x = in (random);
                const double expected = t.at (x, state, r, 4);
                reader.processMono (x);
                EXPECT_NEAR (x, expected, 1e-9);
                EXPECT_EQ (reader.getLeftState(), x) << "the output becomes the state";
            }
        }
    }

    TEST (TableReaders, TubePcaReaderAdvancesItsState)
    {
        // The two tables differ in sign and size, so mixing them up would show.
        BilinearTable signal (2, 1.0f, 0.25f), state (2, -0.5f, 0.125f);
        Tube2TableReaderPCA reader;
        reader.setGeometry (-2.0f, 2.0f, 5, -1.0f, 3.0f, 5);
        reader.setTables (signal.planes.data(), signal.weights.data(), signal.bias.data(), state.planes.data(),
                          state.weights.data(), state.bias.data());
        prepareAt (reader, 96000.0f, 0);
        ASSERT_EQ (reader.getRateIndex(), 3);

        // Follows the state independently from 0. In column 3 the first input, 0.3, gives an
        // output of 0.15 + 0.75 = 0.9 and a new state of -0.075 + 0.375 = 0.3. The output must be
        // checked before s is advanced, as both lookups use the old state.
        double s = 0.0;
        for (double input : { 0.3, -1.7, 1.2, 2.9, -0.4 })
        {
            double x = input;
            reader.processMono (x);
            EXPECT_NEAR (x, signal.at (input, s, 3, 2), 1e-9);
            s = state.at (input, s, 3, 2);
            EXPECT_NEAR (reader.getLeftState(), s, 1e-9);
        }

        // Stereo: identical inputs and states give identical outputs and states.
        reader.reset();
        for (double input : { 0.7, -1.1, 1.9 })
        {
            double l = input, r = input;
            reader.processStereo (l, r);
            EXPECT_EQ (l, r);
            EXPECT_EQ (reader.getLeftState(), reader.getRightState());
        }
    }

    TEST (TableReaders, VinVcStateIsInputMinusStateTable)
    {
        // State table equal to the input (plane 0 is x, weight 1, no bias): the
        // state after each lookup is 0.
        BilinearTable signal (2, 1.0f, 0.0f);
        // Plane 0 takes weights 0..7 and plane 1 takes 8..15, so filling the first eight with 1
        // leaves x alone. The inputs below stay inside the grid, where the table value equals the
        // input.
        std::vector<float> statePlanes = signal.planes, stateWeights (16, 0.0f), stateBias (8, 0.0f);
        for (int r = 0; r < 8; ++r)
            stateWeights[(size_t) r] = 1.0f;
        Tube2TableReaderPCA_VinVc reader;
        reader.setGeometry (-2.0f, 2.0f, 5, -1.0f, 3.0f, 5);
        reader.setTables (signal.planes.data(), signal.weights.data(), signal.bias.data(), statePlanes.data(),
                          stateWeights.data(), stateBias.data());
        reader.update();
        for (double input : { 0.3, -1.7, 1.2 })
        {
            double x = input;
            reader.processMono (x);
            EXPECT_NEAR (x, signal.at (input, 0.0, 0, 2), 1e-9);
            EXPECT_NEAR (reader.getLeftState(), 0.0, 1e-12);
        }
    }

    TEST (TableReaders, EffectiveRateAndColumn)
    {
        struct Case
        {
            float base;
            int exponent;
            float effective;
            int column; // -1: the previous column stays
        };
        // Up to three doublings are applied, fewer if the rate would go too high: 68100 * 8 =
        // 544800 is reached, but 68100.5 stops at four times, 272402. A negative exponent means no
        // doubling.
        const Case cases[] = {
            { 44100, 0, 44100, 0 },
            { 48000, 0, 48000, 1 },
            { 44100, 1, 88200, 2 },
            { 48000, 1, 96000, 3 },
            { 44100, 2, 176400, 4 },
            { 48000, 2, 192000, 5 },
            { 44100, 3, 352800, 6 },
            { 48000, 3, 384000, 7 },
            { 32000, 0, 32000, -1 },
            { 64000, 0, 64000, -1 },
            { 96000, 3, 384000, 7 },
            { 192000, 3, 384000, 7 },
            { 68100, 3, 544800, -1 },
            { 68100.5f, 3, 272402, -1 },
            { 96000, 1, 192000, 5 },
            { 136200, 3, 544800, -1 },
            { 352800, 0, 352800, 6 },
            { 44100, 9, 352800, 6 },
            { 44100, -2, 44100, 0 },
        };
        Diode2TableReaderPCA4 reader;
        // Carries the column from row to row, so the order of the cases matters: 32000 Hz follows
        // a 384000 Hz row and must stay on column 7.
        int previous = 0;
        for (const auto& c : cases)
        {
            SCOPED_TRACE (testing::Message() << c.base << " Hz, exponent " << c.exponent);
            prepareAt (reader, c.base, c.exponent);
            EXPECT_EQ (reader.getEffectiveRate(), c.effective);
            const int expected = c.column < 0 ? previous : c.column;
            EXPECT_EQ (reader.getRateIndex(), expected);
            previous = expected;
        }

        // A new reader that never saw a listed rate stays on column 0.
        Diode2TableReaderPCA4 fresh;
        prepareAt (fresh, 32000.0f, 0);
        EXPECT_EQ (fresh.getRateIndex(), 0);
    }
}

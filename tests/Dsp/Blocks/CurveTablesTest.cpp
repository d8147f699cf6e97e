/*
 * Checks the curve lookup tables against the same formulas evaluated directly with the standard
 * maths functions. A list pairs a factory for each table with its reference curve and input range,
 * and the first test puts every pair through the same grid, clamping and interpolation checks. The
 * second test builds chosen tables itself and compares them with closed-form limits, symmetry and
 * each other. Tables are built inside the tests, so neither test depends on the other.
 */
#include "Dsp/Blocks/CurveTables.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace FDEK_FILE_NAMESPACE
{
    // The curves written out independently of the table code.
    double f (double k, double x)
    {
        // The quotient is 0/0 at x == k, where its limit is 1.
        const double d = x == k ? 1.0 : (x - k) / (1.0 - std::exp (-(x - k)));
        // At x = 0, d equals -k / (1 - exp(k)), which is -c, so the exponent cancels and every k
        // gives f(k, 0) = 0.
        const double c = k / (1.0 - std::exp (k));
        return 1.0 - std::exp (-(c + d));
    }

    double rectifier (double x)
    {
        const double u = 10.0 * x + 0.4;
        // The limit at u = 0 is 0.1. Above 709 the exponential nears the top of the double range
        // and the quotient is already negligible, so 0 stands in.
        const double first = u == 0.0 ? 0.1 : -10.0 * u > 709.0 ? 0.0
                                                                : u / (1.0 - std::exp (-10.0 * u));
        return 0.1 * (first - 0.4 / (1.0 - std::exp (-4.0)));
    }

    struct Table
    {
        const char* name;
        std::function<std::unique_ptr<CurveTable>()> make;
        std::function<double (double)> curve;
        double range; // grid from -range to +range
    };

    std::vector<Table> tables()
    {
        return {
            { "FLLUT1", [] { return std::make_unique<FLLUT1>(); }, [] (double x) { return f (-0.625, x); }, 256 },
            { "FLLUT2", [] { return std::make_unique<FLLUT2>(); }, rectifier, 256 },
            { "FLLUT3", [] { return std::make_unique<FLLUT3>(); }, [] (double x) { return f (0.2, x); }, 256 },
            { "FCLUT1", [] { return std::make_unique<FCLUT1>(); }, [] (double x) { return f (0.2, x); }, 256 },
            { "FCLUT2", [] { return std::make_unique<FCLUT2>(); }, [] (double x) { return f (2.0, x); }, 256 },
            { "HBPLUT1", [] { return std::make_unique<HBPLUT1>(); }, [] (double x) { return f (0.62, x); }, 256 },
            { "HBPLUT2", [] { return std::make_unique<HBPLUT2>(); }, [] (double x) { return f (3.0, x) - f (3.0, -x); }, 256 },
            { "TanhLUT", [] { return std::make_unique<TanhLUT>(); }, [] (double x) { return std::tanh (x); }, 32 },
        };
    }

    TEST (CurveTables, GridValuesZeroAndEnds)
    {
        for (const auto& t : tables())
        {
            SCOPED_TRACE (t.name);
            const auto table = t.make();
            EXPECT_EQ (table->lookup (0.0), 0.0);

            // Grid points return their entries, which follow the curve.
            const double step = 2.0 * t.range / 65536.0;
            // Both ends, the neighbours of the centre entry 32768 (x = 0), and some points
            // between.
            for (int i : { 0, 1, 12345, 32767, 32768, 32769, 33000, 40000, 65535, 65536 })
            {
                // The step is a power of two (1/128 for range 256, 1/1024 for 32), so x is exact
                // and the lookup can be compared with EXPECT_EQ.
                const double x = -t.range + i * step;
                EXPECT_EQ (table->lookup (x), table->entry (i)) << i;
                EXPECT_NEAR (table->entry (i), t.curve (x), 1e-12) << i;
            }

            // Held flat outside the range, NaN to the first entry.
            EXPECT_EQ (table->lookup (t.range), table->entry (65536));
            EXPECT_EQ (table->lookup (1000.0), table->entry (65536));
            // At 128 steps per unit this position would not fit a 32-bit index.
            EXPECT_EQ (table->lookup (1e12), table->entry (65536));
            EXPECT_EQ (table->lookup (HUGE_VAL), table->entry (65536));
            EXPECT_EQ (table->lookup (-1000.0), table->entry (0));
            EXPECT_EQ (table->lookup (-HUGE_VAL), table->entry (0));
            EXPECT_EQ (table->lookup (std::nan ("")), table->entry (0));

            // Halfway between two grid points: the mean of the two entries.
            const double mid = -t.range + 40000.5 * step;
            EXPECT_DOUBLE_EQ (table->lookup (mid), 0.5 * (table->entry (40000) + table->entry (40001)));
        }
    }

    TEST (CurveTables, EndValuesAndShapes)
    {
        const double c = -0.625 / (1.0 - std::exp (-0.625));
        FLLUT1 fllut1;
        // At -256 the d term of f is vanishingly small, leaving 1 - exp(-c), about -2.84.
        EXPECT_DOUBLE_EQ (fllut1.lookup (-256.0), 1.0 - std::exp (-c));
        EXPECT_DOUBLE_EQ (fllut1.lookup (256.0), 1.0);

        // The soft rectifier: flat floor below -0.2, x - 0.00075 for large x.
        FLLUT2 fllut2;
        const double floor = 0.1 * (-0.4 / (1.0 - std::exp (-4.0)));
        EXPECT_DOUBLE_EQ (fllut2.lookup (-256.0), floor);
        EXPECT_NEAR (fllut2.lookup (-0.2), floor, 1e-7);
        EXPECT_NEAR (fllut2.lookup (-7.5), floor, 1e-15) << "past the overflow of exp(-10u)";
        EXPECT_NEAR (fllut2.lookup (100.0) - 100.0, -0.00075, 1e-5);

        HBPLUT2 hbplut2;
        // The curve is f(3, x) - f(3, -x), so at +256 it tends to 1 - (1 - exp(-c3)) = exp(-c3).
        const double c3 = 3.0 / (1.0 - std::exp (3.0));
        EXPECT_DOUBLE_EQ (hbplut2.lookup (256.0), std::exp (-c3));
        EXPECT_DOUBLE_EQ (hbplut2.lookup (-256.0), -std::exp (-c3));
        // 0.3 and 1.7 fall between grid points, so the odd symmetry must survive interpolation
        // too.
        for (double x : { 0.3, 1.7, 5.25, 100.0 })
            EXPECT_DOUBLE_EQ (hbplut2.lookup (-x), -hbplut2.lookup (x)) << x;

        TanhLUT tanhTable;
        EXPECT_EQ (tanhTable.lookup (40.0), 1.0);
        // Linear interpolation with step 1/1024 errs by about 4e-8 here, hence the tolerance.
        EXPECT_NEAR (tanhTable.lookup (0.3), std::tanh (0.3), 1e-7);

        FCLUT1 fclut1;
        FLLUT3 fllut3;
        // Both tables hold f(0.2, x), so even interpolated values must match exactly.
        for (double x : { -3.3, -0.01, 0.77, 12.0 })
            EXPECT_EQ (fclut1.lookup (x), fllut3.lookup (x));
    }
}

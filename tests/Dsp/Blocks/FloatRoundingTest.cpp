#include "Dsp/Blocks/FloatRounding.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <cmath>

namespace FDEK_FILE_NAMESPACE
{
    // Two neighbouring roundings, the form an optimising compiler may pack
    // into one pair (and, in GCC 12, drop altogether). Kept out of line so
    // that it compiles as that form whatever the test around it does.
    [[gnu::noinline]] void roundNeighbours (double* values)
    {
        values[0] = roundToFloat (values[0]);
        values[1] = roundToFloat (values[1]);
    }

    // The single-precision value of x, through memory the compiler must keep.
    double viaFloat (double x)
    {
        volatile float f = (float) x;
        return (double) f;
    }

    TEST (FloatRounding, NeighbouringRoundingsKeepSinglePrecision)
    {
        const double cases[][2] = { { 0.1, 1.0 / 3.0 }, { -2.718281828459045, 1e-30 }, { 1e39, -1e-46 }, { 0.0, -0.0 } };
        for (const auto& c : cases)
        {
            double values[2] = { c[0], c[1] };
            roundNeighbours (values);
            for (int i = 0; i < 2; ++i)
            {
                const double expected = viaFloat (c[i]);
                EXPECT_TRUE (values[i] == expected || (std::isnan (values[i]) && std::isnan (expected))) << c[i];
                EXPECT_EQ (std::signbit (values[i]), std::signbit (expected)) << c[i];
            }
        }
        EXPECT_NE (viaFloat (0.1), 0.1); // the cases do lose precision
    }
}

// The packed logarithm of the compressors' side chains against log1p in
// long double. (The packed exponential's test is in FetCompressorTest.cpp.)

#include "Dsp/Effects/Dynamics/CompressorLaneMath.h"
#include "support/FileNamespace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace FDEK_FILE_NAMESPACE
{
    // Within 8e-16 of the true value, relative, over the range the series
    // covers (|u| <= 0.2), and each lane alone decides its result: a lane
    // beside an argument beyond the range (which takes the library's
    // log1p), NaN or infinity gives the bits it gives beside any other.
    TEST (CompressorLaneMath, PairLog1pWithinItsBoundAndLanesIndependent)
    {
        const double partners[] = { 0.0, 0.19, -0.5, 3.0, -1.0, std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::quiet_NaN() };
        double worst = 0.0;
        for (int i = -200000; i <= 200000; ++i)
        {
            const double u = (double) i * 1e-6 + (double) (i % 7) * 1.3e-9; // not only grid points
            const PairMath::Pair alone = PairMath::log1p (PairMath::Pair { u, 0.0 });
            const long double truth = log1pl ((long double) u);
            if (u != 0.0)
                worst = std::max (worst, (double) std::abs (((long double) alone[0] - truth) / truth));
            else
                EXPECT_EQ (alone[0], 0.0);
            if (i % 997 == 0)
                for (const double p : partners)
                {
                    const PairMath::Pair paired = PairMath::log1p (PairMath::Pair { p, u });
                    ASSERT_EQ (paired[1], alone[0]) << u << " beside " << p;
                }
        }
        EXPECT_LE (worst, 8e-16);
        // Beyond the series' range, the library's, bit for bit.
        for (const double u : { 0.2000001, -0.2000001, 0.5, -0.9, 7.0, 1e300, -1.0, -2.0,
                                std::numeric_limits<double>::infinity() })
        {
            const double got = PairMath::log1p (PairMath::Pair { u, 0.1 })[0], expected = std::log1p (u);
            if (std::isnan (expected))
                EXPECT_TRUE (std::isnan (got)) << u;
            else
                EXPECT_EQ (got, expected) << u;
        }
        EXPECT_TRUE (std::isnan (PairMath::log1p (PairMath::Pair { std::numeric_limits<double>::quiet_NaN(), 0.1 })[0]));
    }
} // namespace

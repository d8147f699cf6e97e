// The pot tapers the circuit stages share: each law's value at the middle
// (and one quarter) against the value its law gives, and every law's ends.

#include <gtest/gtest.h>

#include "Dsp/Amps/Stages/StageTapers.h"
#include "support/FileNamespace.h"

#include <algorithm>

namespace FDEK_FILE_NAMESPACE
{
    TEST (StageTapers, MiddlePositionsAreTheLawsValues)
    {
        // The single-law values hold to 1e-6; the composed laws' to about a
        // thousandth of their value (their single-precision steps compound).
        const auto composed = [] (double expected) { return 1.0e-6 * std::max (1.0, expected * 1.0e3); };
        struct Case
        {
            const char* name;
            float value;
            double expected, tolerance;
        };
        for (const auto& c : { Case { "A", StageTapers::audioA (0.5f), 0.299989, 1.0e-6 },
                               Case { "L32", StageTapers::audio32 (0.5f), 0.150221, 1.0e-6 },
                               Case { "L9", StageTapers::audio9 (0.5f), 0.25, 1.0e-6 },
                               Case { "L81", StageTapers::audio81 (0.5f), 0.1, 1.0e-6 },
                               Case { "L16", StageTapers::audio16 (0.5f), 0.2, 1.0e-6 },
                               Case { "L32(A)", StageTapers::audio32OfA (0.5f), 0.0589781, composed (0.0589781) },
                               Case { "L81(L81)", StageTapers::audio81Twice (0.5f), 0.00689807, composed (0.00689807) },
                               Case { "L81(L81) at 0.25", StageTapers::audio81Twice (0.25f), 0.00145154, composed (0.00145154) } })
            EXPECT_NEAR (c.value, c.expected, c.tolerance) << c.name;
        for (auto* t : { &StageTapers::audioA, &StageTapers::audio32, &StageTapers::audio9, &StageTapers::audio32OfA,
                         &StageTapers::audio81Twice })
        {
            EXPECT_EQ (t (0.0f), 0.0f);
            EXPECT_EQ (t (1.0f), 1.0f);
        }
    }
}
